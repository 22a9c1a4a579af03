#include "tools/load.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "catalogue/catalogue_reader.h"
#include "tools/shown.h"

bool LoadForCheck(const char* path, const char* name, LoadObserver* observer, std::FILE* err)
{
    LoadFailure why = LoadFailure::None;
    int error = 0;
    if (LoadCatalogueFrom(path, observer, &why, &error) == 1)
        return true;
    std::string shown = ShownName(name);
    switch (why) {
    case LoadFailure::CannotOpen:
        std::fprintf(err, "talvo-check: cannot read %s: %s\n", shown.c_str(), std::strerror(error));
        break;
    case LoadFailure::NotRegularFile:
        std::fprintf(err, "talvo-check: cannot read %s: %s\n", shown.c_str(),
                     error == EISDIR ? "it is a directory" : "it is not a regular file");
        break;
    case LoadFailure::ReadError:
        // The viewer refuses such a file as a whole.
        std::fprintf(err, "talvo-check: cannot read %s: %s\n", shown.c_str(), std::strerror(error));
        break;
    case LoadFailure::FileShrank:
        std::fprintf(err, "talvo-check: cannot read %s: file shrank while being read\n",
                     shown.c_str());
        break;
    default:
        std::fprintf(err, "talvo-check: cannot read %s: out of memory\n", shown.c_str());
        break;
    }
    return false;
}
