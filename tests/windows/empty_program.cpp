// The smallest console program, compiled and linked as the launcher is: the
// baseline against which the launcher's size is held.
int wmain() { return 0; }
