/* The floor for rendering a message: the plainest program that does the
 * same kind of work. It reads a host text file byte by byte, escapes
 * & < > " and writes line ends as CR LF, then puts the copy on the disk.
 *
 *   naive_escape IN OUT
 */
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  FILE* in = fopen(argv[1], "rb");
  FILE* out = fopen(argv[2], "wb");
  if (in == NULL || out == NULL) return 1;
  int c;
  while ((c = getc(in)) != EOF) {
    switch (c) {
      case '&': fputs("&amp;", out); break;
      case '<': fputs("&lt;", out); break;
      case '>': fputs("&gt;", out); break;
      case '"': fputs("&quot;", out); break;
      case '\r': break;
      case '\n': fputs("\r\n", out); break;
      default: putc(c, out);
    }
  }
  if (fflush(out) != 0 || fsync(fileno(out)) != 0) return 1;
  fclose(in);
  return fclose(out) == 0 ? 0 : 1;
}
