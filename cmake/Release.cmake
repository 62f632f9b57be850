# The release: both launchers with the README and LICENSE in a ZIP, and the
# SHA256SUMS that checks the ZIP and each launcher, beside it.
add_custom_target(release
  COMMAND ${DPLAUNCH_WITH_PYTHON_PACKAGE} ${Python3_EXECUTABLE} -m dplaunch_tools.release.pack
          ${PROJECT_SOURCE_DIR}
          ${DPLAUNCH_RELEASE_ZIP} ${DPLAUNCH_RELEASE_SUMS} ${DPLAUNCH_EXE} ${DPLAUNCH_DEPLOY_EXE}
          ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE
  DEPENDS dplaunch dplaunch_deploy
  VERBATIM)
