/* The least work that pairmask's job costs on one long line: read standard
   input in 128-byte blocks into one growing buffer up to the first LF, then
   write the line back in 128-byte blocks. realloc may move the buffer by
   remapping it, so holding the line costs its pages once and no copy. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBlockSize = 128 };

int main(void) {
  size_t capacity = 4096;
  size_t length = 0;
  char* line = malloc(capacity);
  if (line == NULL) return 1;
  for (;;) {
    if (capacity - length < kBlockSize) {
      capacity *= 2;
      char* grown = realloc(line, capacity);
      if (grown == NULL) return 1;
      line = grown;
    }
    const ssize_t count = read(0, line + length, kBlockSize);
    if (count <= 0) break;
    const char* const end = memchr(line + length, '\n', (size_t)count);
    if (end != NULL) {
      length = (size_t)(end - line);
      break;
    }
    length += (size_t)count;
  }
  for (size_t at = 0; at < length; at += kBlockSize) {
    const size_t size = length - at < kBlockSize ? length - at : kBlockSize;
    if (write(1, line + at, size) != (ssize_t)size) return 1;
  }
  free(line);
  return 0;
}
