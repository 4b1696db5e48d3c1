/* The least work that rootmax's job costs on a large input: read standard
   input to its end in 128-byte blocks, as rootmax does, and keep nothing.
   Plain C with nothing but read(2), so that no runtime of ours or of C++
   stands between the floor and the system. */
#include <unistd.h>

int main(void) {
  char block[128];
  ssize_t count;
  do {
    count = read(0, block, sizeof block);
  } while (count > 0);
  return count < 0;
}
