/* Code for the test modules, so that they have text, data, imports and relocations. */
#include <stdlib.h>

static int counter = 7;

__declspec(dllexport) int velquor_probe(int step) {
  counter += step;
  return abs(counter);
}
