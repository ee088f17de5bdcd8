// What the C library's own start-up and exit cost, linked exactly as greet.
int main() { return 0; }
