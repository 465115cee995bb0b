// The usage text for the tests while the resources library has no text resources yet. Only
// built when resources/TextResources.cpp is missing.
#include "resources/TextResources.h"

namespace tw {

std::string LoadTextResource(unsigned id) {
    if (id != kUsageTextId) return {};
    return "Usage: Tapewise [/AR] [/P period [/AX [exit_mode]]] [/OFILE output_file_name]\r\n"
           "\t[/OFFORM output_file_format_name]\r\n";
}

}  // namespace tw
