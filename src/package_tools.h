#ifndef DPLAUNCH_PACKAGE_TOOLS_H
#define DPLAUNCH_PACKAGE_TOOLS_H

// One build of the tool as the package holds it: its path relative to the
// package's folder, and the name its command line starts with (the path's
// last part, in quotes where it holds a blank).
struct PackageTool {
  const wchar_t* path;
  const wchar_t* commandName;
};

// The two builds the launcher chooses between.
struct PackageTools {
  PackageTool tool64;
  PackageTool tool86;
};

#endif
