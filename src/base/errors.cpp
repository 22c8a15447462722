// The default words of a file that could not be read.
#include "base/errors.h"

namespace vorn {

std::string FileError::Describe(Kind why, const std::string& path) {
  switch (why) {
    case Kind::Missing: return "le fichier " + path + " est introuvable";
    case Kind::NotRegular: return "le fichier " + path + " n'est pas un fichier ordinaire";
    case Kind::TooBig: return "le fichier " + path + " est trop grand";
    case Kind::Failed: break;
  }
  return "le fichier " + path + " ne peut pas être lu";
}

}  // namespace vorn
