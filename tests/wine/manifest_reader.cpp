// Prints the manifest compiled into a Windows program (its RT_MANIFEST resource 1), as the
// system's loader reads it: manifest_reader.exe PROGRAM.
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2)
        return 2;
    const HMODULE program = ::LoadLibraryExW(
        argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    const HRSRC found =
        program ? ::FindResourceW(program, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)) : nullptr;
    const HGLOBAL loaded = found ? ::LoadResource(program, found) : nullptr;
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (bytes == nullptr)
        return 1;
    DWORD written = 0;
    ::WriteFile(::GetStdHandle(STD_OUTPUT_HANDLE), bytes, ::SizeofResource(program, found),
                &written, nullptr);
    return 0;
}
