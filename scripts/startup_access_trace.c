/* Logs which bytes of a range of the executable a run reads or runs:
 * preloaded into it by scripts/startup_symbol_order.py, which orders the
 * read-only data a start touches as it orders the code, and finds the code it
 * runs that a profile under valgrind missed.
 *
 * The range's pages lose all access. A read there (or an instruction run
 * there) faults; the handler logs the address (once per 8 bytes), opens the
 * page for exactly one instruction (the trap flag) and closes it again in the
 * trap that follows. Each read costs two signals, so a page whose last
 * QUIET_READ_LIMIT reads found nothing new stays open from then on: hot data
 * would slow the start a hundredfold. Reads that keep finding new objects (a
 * loop over a table) keep it closed.
 *
 *   PELLBROOK_TRACE_RANGE=<first>-<end>  offsets in the executable, hexadecimal
 *   PELLBROOK_TRACE_LOG=<file>           one hexadecimal offset a line
 *
 * Reads by the kernel (a system call given such an address) fail instead of
 * faulting; the app passes no read-only data of its own to one. Another
 * thread may read a page while it is open for one instruction: such a read is
 * not logged, which costs only some order. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#define PAGE 4096UL
#define QUIET_READ_LIMIT 2048
#define TRAP_FLAG 0x100

static uintptr_t base;                 /* where the executable is loaded */
static uintptr_t first, end;           /* the range, absolute addresses */
static uintptr_t first_page, end_page; /* the pages that hold it */
static int open_protection;            /* the pages' own: readable, maybe executable */
static int log_fd = -1;
static uint8_t* seen;            /* one bit per 8 bytes of the range */
static uint32_t* reads_since_new; /* per page of the range */
static __thread uintptr_t open_pages[4];
static __thread int open_count;

/* Hexadecimal, written from the end of the line back (no printf in a signal handler). */
static void write_offset(uintptr_t offset) {
  char line[20];
  size_t start = sizeof line;
  line[--start] = '\n';
  do {
    line[--start] = "0123456789abcdef"[offset & 15];
    offset >>= 4;
  } while (offset);
  if (write(log_fd, line + start, sizeof line - start) < 0) _exit(125);
}

static void on_fault(int sig, siginfo_t* info, void* context) {
  const uintptr_t address = (uintptr_t)info->si_addr;
  if (address < first_page || address >= end_page || open_count == 4) {
    /* Not ours: a real crash. */
    signal(sig, SIG_DFL);
    return;
  }
  const uintptr_t page = address & ~(PAGE - 1);
  uint32_t* reads = &reads_since_new[(page - first_page) / PAGE];
  const uintptr_t granule = (address - first) / 8;
  /* The first and last pages may hold the ends of other sections too. */
  if (address >= first && address < end && !(seen[granule / 8] & (1u << (granule % 8)))) {
    seen[granule / 8] |= 1u << (granule % 8);
    write_offset(address - base);
    *reads = 0;
  }
  mprotect((void*)page, PAGE, open_protection);
  if (++*reads >= QUIET_READ_LIMIT) return; /* open from now on */
  open_pages[open_count++] = page;
  ((ucontext_t*)context)->uc_mcontext.gregs[REG_EFL] |= TRAP_FLAG;
}

static void on_trap(int sig, siginfo_t* info, void* context) {
  (void)sig;
  (void)info;
  while (open_count) mprotect((void*)open_pages[--open_count], PAGE, PROT_NONE);
  ((ucontext_t*)context)->uc_mcontext.gregs[REG_EFL] &= ~TRAP_FLAG;
}

static int find_executable(struct dl_phdr_info* info, size_t size, void* data) {
  (void)size;
  if (info->dlpi_name[0] == 0) {
    *(uintptr_t*)data = info->dlpi_addr;
    return 1;
  }
  return 0;
}

/* PROT_READ, with PROT_EXEC for code: what the mapping holding `address` allows. */
static int protection_at(uintptr_t address) {
  FILE* maps = fopen("/proc/self/maps", "r");
  char line[512];
  int protection = PROT_READ;
  while (maps && fgets(line, sizeof line, maps)) {
    unsigned long low, high;
    char permissions[5];
    if (sscanf(line, "%lx-%lx %4s", &low, &high, permissions) == 3 && address >= low && address < high) {
      if (permissions[2] == 'x') protection |= PROT_EXEC;
      break;
    }
  }
  if (maps) fclose(maps);
  return protection;
}

__attribute__((constructor)) static void start_trace(void) {
  const char* range = getenv("PELLBROOK_TRACE_RANGE");
  const char* log = getenv("PELLBROOK_TRACE_LOG");
  unsigned long from, to;
  if (!range || !log || sscanf(range, "%lx-%lx", &from, &to) != 2 || to <= from) return;
  /* The app's own children (none today) would log into the same file. */
  unsetenv("LD_PRELOAD");
  log_fd = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (log_fd < 0) return;
  dl_iterate_phdr(find_executable, &base);
  first = base + from;
  end = base + to;
  first_page = first & ~(PAGE - 1);
  end_page = (end + PAGE - 1) & ~(PAGE - 1);
  open_protection = protection_at(first);
  seen = calloc((end - first) / 64 + 1, 1);
  reads_since_new = calloc((end_page - first_page) / PAGE, sizeof *reads_since_new);
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_flags = SA_SIGINFO | SA_NODEFER;
  action.sa_sigaction = on_fault;
  sigaction(SIGSEGV, &action, NULL);
  action.sa_sigaction = on_trap;
  sigaction(SIGTRAP, &action, NULL);
  mprotect((void*)first_page, end_page - first_page, PROT_NONE);
}
