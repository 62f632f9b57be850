"""The project's Python, one package: the readers of a launcher's file (pe),
its signing (signing), the build's settings and the words a launcher says
of them (settings), the release (release), the Wine suite's runner (wine),
and the commands' bodies that scripts/ starts. The build runs its modules
with tools/ on PYTHONPATH, and so does scripts/lib/python.sh."""
