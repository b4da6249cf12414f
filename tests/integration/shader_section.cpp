// shader_section FILE vertex|fragment: writes that stage's text of an effect shader file to
// standard output, for the compiler check of the shader pack.
#include <cstdio>
#include <cstring>

#include "shader_section.h"

int main(int argc, char** argv)
{
    if (argc != 3 || (strcmp(argv[2], "vertex") != 0 && strcmp(argv[2], "fragment") != 0)) {
        fprintf(stderr, "usage: shader_section FILE vertex|fragment\n");
        return 2;
    }
    const std::optional<std::string> text = shader_pack::ReadText(argv[1]);
    if (!text) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    const auto stage =
        strcmp(argv[2], "vertex") == 0 ? shader_pack::Stage::Vertex : shader_pack::Stage::Fragment;
    const std::optional<std::string> section = shader_pack::Section(*text, stage);
    if (!section) {
        fprintf(stderr, "%s: no %s section\n", argv[1], argv[2]);
        return 1;
    }
    fwrite(section->data(), 1, section->size(), stdout);
    return 0;
}
