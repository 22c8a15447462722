// The default words of a file that could not be read.
#include "base/errors.h"

#include "base/messages.h"

namespace vorn {

std::string FileError::Describe(Kind why, const std::string& path) {
  std::string text = "le fichier ";
  text += QuoteForMessage(path);
  switch (why) {
    case Kind::Missing: return text += " est introuvable";
    case Kind::NotRegular: return text += " n'est pas un fichier ordinaire";
    case Kind::TooBig: return text += " est trop grand";
    case Kind::Failed: break;
  }
  return text += " ne peut pas être lu";
}

}  // namespace vorn
