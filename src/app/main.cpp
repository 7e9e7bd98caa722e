#include "shell/run.h"

int main() {
  return sentrel::run();
}
