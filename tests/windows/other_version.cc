// Stands for a vellumix.exe of another package: it carries the version
// resource of Vellumix 0.9.0 (other_version.rc) and does nothing.
int main() { return 0; }
