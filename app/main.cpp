#include "talvo.h"

int main(int argc, char** argv, char** envp)
{
    return TalvoMain(argc, argv, envp);
}
