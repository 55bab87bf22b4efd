#include "app/run_sequence.h"

int main(int argc, char** argv) {
  return ws::runSequence(argc, argv);
}
