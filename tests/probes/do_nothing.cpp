// A program that only returns, built as the Windows programs are: what it
// imports is what the C start-up alone needs.
int main() { return 0; }
