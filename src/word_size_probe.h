#ifndef DPLAUNCH_WORD_SIZE_PROBE_H
#define DPLAUNCH_WORD_SIZE_PROBE_H

// 1 on 64-bit Windows, 0 on 32-bit Windows, also when this 32-bit program
// runs under WOW64.
int IsWindows64Bit();

#endif
