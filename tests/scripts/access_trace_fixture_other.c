/* A second file for access_trace_fixture.c: its `static` object has the same
 * name as one there, and only this one is read. */
#include "access_trace_fixture.h"

__attribute__((aligned(4096), used)) static const unsigned char same_name[4096] = {[0 ... 4095] = 8};

__attribute__((noinline, aligned(4096))) unsigned char read_same_name_here(void) { return read_at(same_name, 16); }
