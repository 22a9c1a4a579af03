// The floor of the large-file table: one plain pass of fgets over TALVO.DAT in the
// current directory, in pieces of the loader's 80-byte line buffer, through stdio's own
// buffering, counting the lines; nothing is kept.
#include <cstdio>

int main()
{
    std::FILE* in = std::fopen("TALVO.DAT", "r");
    if (in == nullptr)
        return 1;
    char line[80];
    long lines = 0;
    while (std::fgets(line, sizeof line, in) != nullptr)
        ++lines;
    std::fclose(in);
    std::printf("%ld\n", lines);
    return 0;
}
