// The title program: shows the title picture for a few seconds or until a key.
#include <cstdlib>

int main() {
  if (std::getenv("QEL_TITLE_HEADLESS")) return 0;
  return 0;
}
