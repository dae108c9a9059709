/* The floor of a start: a process that maps only the C library, built with the program's flags. */
int main(void) { return 0; }
