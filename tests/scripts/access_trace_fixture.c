/* Reads some of its read-only objects and not others, for
 * startup_access_trace_test.py: one from the main thread, one across a page
 * boundary, one from a second thread, one hot (read again and again), two that
 * share a page, read at different times, and one of two `static` objects of
 * the same name (the other file's). The others start a page each. Its code is
 * traced too: all of it runs but one function (each on a page of its own). */
#include <pthread.h>
#include <stdio.h>

#include "access_trace_fixture.h"

#define OBJECT(name, fill) \
  __attribute__((aligned(4096), used)) const unsigned char name[8192] = {[0 ... 8191] = fill}

OBJECT(read_first, 1);
OBJECT(read_across, 2);
OBJECT(read_by_thread, 3);
OBJECT(hot_table, 4);
OBJECT(never_read, 5);

/* Two objects on one page, side by side. */
__asm__(".section .rodata\n.balign 4096\n"
        ".globl shared_first\n.type shared_first, @object\n.size shared_first, 64\n"
        "shared_first: .fill 64, 1, 6\n"
        ".globl shared_second\n.type shared_second, @object\n.size shared_second, 64\n"
        "shared_second: .fill 64, 1, 7\n"
        ".previous\n");
extern const unsigned char shared_first[64], shared_second[64];

/* Never read here; the other file's is. */
__attribute__((aligned(4096), used)) static const unsigned char same_name[4096] = {[0 ... 4095] = 9};


/* Kept, and never run. */
__attribute__((used, noinline, aligned(4096))) unsigned long never_called(unsigned long x) { return x * 3 + 1; }

/* Its own page: main's hot loop leaves main's page open. */
__attribute__((noinline, aligned(4096))) static void* second_thread(void* unused) {
  (void)unused;
  return (void*)(unsigned long)read_at(read_by_thread, 100);
}

int main(void) {
  unsigned long sum = read_at(read_first, 10);
  /* Eight bytes, four on each side of the boundary between its two pages. */
  unsigned long long across;
  __asm__ volatile("movq (%1), %0" : "=r"(across) : "r"(read_across + 4092));
  sum += (across & 0xff) + (across >> 56);
  sum += read_at(shared_first, 0);
  for (int i = 0; i < 100000; ++i) sum += read_at(hot_table, (unsigned long)(i % 64) * 8);
  pthread_t thread;
  void* result;
  if (pthread_create(&thread, NULL, second_thread, NULL) != 0 || pthread_join(thread, &result) != 0) return 1;
  sum += (unsigned long)result;
  sum += read_at(shared_second, 8);
  sum += read_same_name_here();
  printf("%lu\n", sum);
  return 0;
}
