// A temporary host root folder for one test: a fresh copy of the build's root folder
// (HALVORN_BUILD_ROOT) in a new temporary directory, removed again when the object goes.
#pragma once

#include <string>

namespace testsupport {

class TempRoot {
  public:
    // Copies the build's root folder; with copyBuildRoot false the folder starts empty.
    explicit TempRoot(bool copyBuildRoot = true);
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    // The folder's absolute path; empty when it could not be made.
    const std::string& Path() const { return path; }
    bool Ok() const { return !path.empty(); }
    // The absolute path of a file inside it ('/' or '\' separated, taken as written).
    std::string Abs(const std::string& relative) const;

    // Writes a file (making its folders); false when it cannot be written.
    bool Write(const std::string& relative, const std::string& content) const;
    // Reads a whole file; an empty text when it cannot be read (see Exists).
    std::string Read(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Deletes a file or a folder with everything in it; false when nothing was there.
    bool Remove(const std::string& relative) const;

  private:
    std::string path;
};

}  // namespace testsupport
