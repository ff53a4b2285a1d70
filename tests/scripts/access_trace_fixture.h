/* Shared by the files of access_trace_fixture. */
#ifndef ACCESS_TRACE_FIXTURE_H
#define ACCESS_TRACE_FIXTURE_H

/* Keeps the compiler from folding the reads away: it knows the contents. */
static inline const unsigned char* hidden(const unsigned char* address) {
  __asm__ volatile("" : "+r"(address));
  return address;
}

static inline unsigned char read_at(const unsigned char* object, unsigned long offset) {
  return *hidden(object + offset);
}

unsigned char read_same_name_here(void);

#endif
