#pragma once
// One parser that WineFuzz feeds with generated inputs.
#include <memory>
#include <string>
#include <vector>

class IFuzzTarget {
public:
    virtual ~IFuzzTarget() = default;
    // Folders of seed inputs, relative to the source tree (each file one input; "folder\\*.xml"
    // for the files of one extension only).
    virtual std::vector<std::wstring> SeedFolders() const = 0;
    // Pieces of the format the mutator inserts.
    virtual std::vector<std::string> Tokens() const = 0;
    // Parses one input the way outside input reaches the parser. Must neither crash nor hang.
    virtual void Run(const std::string& input) = 0;
};

// The target of that name ("StoreActivity"), or null.
std::unique_ptr<IFuzzTarget> MakeFuzzTarget(const std::wstring& name);
// The names MakeFuzzTarget knows, for the usage line.
std::wstring FuzzTargetNames();

// The temporary folder of this run, made by WineFuzz before the target; without a trailing
// separator.
const std::wstring& FuzzFolder();
// Writes the bytes to the file, replacing it.
void WriteFuzzFile(const std::wstring& path, const std::string& bytes);
