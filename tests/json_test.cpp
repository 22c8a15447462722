// The level file's JSON: parsing, parse errors with line and column, and the
// look-ups with their conversion rules and exact messages.
#include "base/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "base/errors.h"

namespace vorn::testing {
namespace {

using namespace vorn::json;

// Checks the JSON layer from text to converted value, working on strings held in the code, with
// the path below there to be quoted in the error messages. Parsing yields a tree of values; the
// look-up tests share one such tree, read by dotted path, while the parsing tests build their own
// and walk its members and items directly. Failures are compared as whole messages, which pass
// through one helper that turns a thrown error into text. Changing a word, a line or a column in a
// message therefore breaks a test here.
const std::string kSource = ".\\levels\\niveau-foret.json";

// Runs the action and hands back the error's text, or a marker when nothing is thrown, so that a
// missing error shows up as a plain mismatch of strings. Only EVornError is caught: an exception
// of another type escapes and fails the test. The text is copied into the returned string before
// the error object goes away.
std::string MessageOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const EVornError& error) {
    return error.what();
  }
  return "(no error)";
}

// One object that holds every case the look-ups meet.
const char* const kDocument = R"({
  "height": 14, "height": 99, "Width": 7,
  "tileSize": 16.0, "big": 2147483648, "low": -2147483648, "exp": 1e2,
  "texteEntier": "16", "texteHexa": "$10", "texteFaux": "seize", "texteVirgule": "1,5",
  "gravite": 1, "fraction": 0.1, "halfway": 1.0000000596046447755,
  "tiny": 1e-50, "huge": 1e50, "texteNombre": "0.25", "negatif": -0,
  "nom": "Forêt", "prix": 1.50, "vide": null, "oui": true, "non": false,
  "objet": {}, "tableau": [1, "a"],
  "niveau": { "decor": "0:10:3", "profond": { "x": 3 } }
}  
  
)";

// Parsed on the first call and kept for the rest of the run, so the references handed to the tests
// stay valid. It is const because the tests share it.
const Value& Document() {
  static const Value root = Parse(kDocument, kSource);
  return root;
}

TEST(JsonLookups, ValueRules) {
  const Value& doc = Document();
  EXPECT_EQ(GetInt(doc, "height"), 14);  // the first of two equal keys
  // The lowest 32-bit value still fits, while 2147483648, one above the highest, is refused in the
  // failure table.
  EXPECT_EQ(GetInt(doc, "low"), INT32_MIN);
  // Text converts to a number too, and a leading $ marks hexadecimal: $10 gives 16.
  EXPECT_EQ(GetInt(doc, "texteEntier"), 16);
  EXPECT_EQ(GetInt(doc, "texteHexa"), 16);
  EXPECT_EQ(GetInt(doc, "niveau.profond.x"), 3);
  EXPECT_EQ(GetFloat(doc, "gravite"), 1.0f);
  EXPECT_EQ(GetFloat(doc, "fraction"), 0.1f);
  EXPECT_EQ(GetFloat(doc, "texteNombre"), 0.25f);
  EXPECT_EQ(GetFloat(doc, "height"), 14.0f);
  // 1e-50 is smaller than the least positive float and becomes zero without an error, whereas
  // 1e50, too large, is refused.
  EXPECT_EQ(GetFloat(doc, "tiny"), 0.0f);
  // Negative zero compares equal to zero, so only the sign bit can show that the minus was kept.
  EXPECT_TRUE(std::signbit(GetFloat(doc, "negatif")));
  // Just above the midpoint of 1 and the next float: rounding through a double
  // would land on the midpoint and then tie down to 1.
  EXPECT_EQ(GetFloat(doc, "halfway"), std::nextafter(1.0f, 2.0f));
  EXPECT_EQ(GetString(doc, "nom"), "Forêt");
  // A number read as text keeps its spelling, including the last zero.
  EXPECT_EQ(GetString(doc, "prix"), "1.50");
  // Null reads as empty text, but the integer and float look-ups refuse it.
  EXPECT_EQ(GetString(doc, "vide"), "");
  EXPECT_EQ(GetString(doc, "oui"), "true");
  EXPECT_EQ(GetString(doc, "non"), "false");
  EXPECT_EQ(GetString(doc, "niveau.decor"), "0:10:3");
  // Stops the test on a wrong size, before the next line indexes the second item.
  ASSERT_EQ(GetArray(doc, "tableau").size(), 2u);
  EXPECT_EQ(GetArray(doc, "tableau")[1].text, "a");
}

// Covers two kinds of failure: a path that leads nowhere, quoted in full even when it breaks off
// inside a text or an array, and a value that is found but does not convert. Integers are judged
// by their spelling, so 16.0 and 1e2 are refused although their values are whole.
TEST(JsonLookups, FailureMessages) {
  const Value& doc = Document();
  struct Case {
    std::function<void()> lookup;
    const char* message;
  };
  const Case cases[] = {
      {[&] { GetInt(doc, "width"); }, "Valeur 'width' introuvable"},  // "Width" is another key
      {[&] { GetString(doc, "Height"); }, "Valeur 'Height' introuvable"},
      {[&] { GetString(doc, "niveau.bonus"); }, "Valeur 'niveau.bonus' introuvable"},
      {[&] { GetInt(doc, "nom.x"); }, "Valeur 'nom.x' introuvable"},
      {[&] { GetInt(doc, "tableau.0"); }, "Valeur 'tableau.0' introuvable"},
      {[&] { GetInt(doc, "vide"); }, "La conversion de null en entier n'est pas supportée"},
      {[&] { GetInt(doc, "objet"); }, "La conversion de objet en entier n'est pas supportée"},
      {[&] { GetInt(doc, "tableau"); }, "La conversion de tableau en entier n'est pas supportée"},
      {[&] { GetFloat(doc, "vide"); }, "La conversion de null en nombre n'est pas supportée"},
      {[&] { GetFloat(doc, "niveau"); }, "La conversion de objet en nombre n'est pas supportée"},
      {[&] { GetFloat(doc, "tableau"); }, "La conversion de tableau en nombre n'est pas supportée"},
      {[&] { GetString(doc, "objet"); }, "La conversion de objet en texte n'est pas supportée"},
      {[&] { GetString(doc, "tableau"); }, "La conversion de tableau en texte n'est pas supportée"},
      {[&] { GetArray(doc, "nom"); }, "Transtypage de classe incorrect"},
      {[&] { GetArray(doc, "objet"); }, "Transtypage de classe incorrect"},
      {[&] { GetArray(doc, "vide"); }, "Transtypage de classe incorrect"},
      {[&] { GetArray(doc, "absent"); }, "Valeur 'absent' introuvable"},
      {[&] { GetInt(doc, "tileSize"); }, "'16.0' n'est pas une valeur entière correcte"},
      {[&] { GetInt(doc, "exp"); }, "'1e2' n'est pas une valeur entière correcte"},
      {[&] { GetInt(doc, "big"); }, "'2147483648' n'est pas une valeur entière correcte"},
      {[&] { GetInt(doc, "texteFaux"); }, "'seize' n'est pas une valeur entière correcte"},
      {[&] { GetInt(doc, "oui"); }, "'true' n'est pas une valeur entière correcte"},
      {[&] { GetFloat(doc, "texteFaux"); }, "'seize' n'est pas une valeur en virgule flottante correcte"},
      {[&] { GetFloat(doc, "texteVirgule"); }, "'1,5' n'est pas une valeur en virgule flottante correcte"},
      {[&] { GetFloat(doc, "huge"); }, "'1e50' n'est pas une valeur en virgule flottante correcte"},
      {[&] { GetFloat(doc, "non"); }, "'false' n'est pas une valeur en virgule flottante correcte"},
  };
  for (const auto& c : cases) EXPECT_EQ(MessageOf(c.lookup), c.message);
}

TEST(JsonParse, KeepsFileOrderAndNumbersAsWritten) {
  // The raw literal leaves the backslashes to the JSON parser, which must decode them itself. The
  // repeated key "b" stays as a third member; taking the first of equal keys is left to the
  // look-up.
  const Value doc = Parse(R"({"b": -0.50e+3, "a": [true, null, "\u00e9\n"], "b": 1})", kSource);
  ASSERT_EQ(doc.members.size(), 3u);
  EXPECT_EQ(doc.members[0].first, "b");
  EXPECT_EQ(doc.members[0].second.text, "-0.50e+3");
  EXPECT_EQ(doc.members[1].first, "a");
  const auto& items = doc.members[1].second.items;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].kind, Kind::True);
  EXPECT_EQ(items[1].kind, Kind::Null);
  EXPECT_EQ(items[2].text, "é\n");
}

TEST(JsonParse, MalformedTextNamesFileLineAndColumn) {
  const std::string prefix = "Le fichier de niveau .\\levels\\niveau-foret.json n'est pas un JSON valide ";
  struct Case {
    // A std::string rather than a plain pointer, because one case holds a NUL byte in its middle
    // and needs its length of 4 given.
    std::string text;
    std::string tail;
  };
  // Positions count from 1. In the last case the object is level 1 and takes five characters up to
  // its colon, so 63 brackets still fit and the 64th, at column 5 + 64 = 69, is the first one too
  // deep.
  const Case cases[] = {
      // Columns count characters: "ê" is two bytes but one column.
      {"{\n  \"a\": 1,\n  \"nom\": \"Forêt\" 5\n}", "(ligne 3, colonne 18) : virgule ou accolade manquante."},
      {"[1 2]", "(ligne 1, colonne 4) : virgule ou crochet manquant."},
      {"{\"a\": 1,}", "(ligne 1, colonne 9) : nom de membre entre guillemets attendu."},
      {"{\"a\" 1}", "(ligne 1, colonne 6) : deux-points manquant après le nom du membre."},
      {"{\"a\": tru}", "(ligne 1, colonne 10) : valeur invalide."},
      {"\r\n{\"a\": \"x", "(ligne 2, colonne 9) : guillemet fermant manquant."},
      {"{\"a\": \"\tx\"}", "(ligne 1, colonne 8) : caractère de contrôle non échappé dans une chaîne."},
      {"{\"a\": \"\xC3(\"}", "(ligne 1, colonne 8) : encodage UTF-8 invalide dans une chaîne."},
      {"{\"a\": \"\\q\"}", "(ligne 1, colonne 8) : séquence d'échappement invalide dans une chaîne."},
      {"{\"a\": 1.}", "(ligne 1, colonne 9) : chiffres manquants après le point décimal."},
      {"{} x", "(ligne 1, colonne 4) : texte en trop après la valeur principale."},
      {std::string("{}\0x", 4), "(ligne 1, colonne 3) : texte en trop après la valeur principale."},
      {"  \n ", "(ligne 2, colonne 2) : le texte est vide."},
      {"\xEF\xBB\xBF{}", "(ligne 1, colonne 1) : valeur invalide."},  // marks are the file reader's job
      {std::string(65, '['), "(ligne 1, colonne 65) : imbrication trop profonde (plus de 64 niveaux)."},
      {"{\"a\":" + std::string(100000, '['), "(ligne 1, colonne 69) : imbrication trop profonde (plus de 64 niveaux)."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessageOf([&] { Parse(c.text, kSource); }), prefix + c.tail)
        << "text: " << ::testing::PrintToString(c.text.substr(0, 40));
  }
}

// Sits exactly on the limit: 63 arrays and the object inside them make 64 levels.
TEST(JsonParse, SixtyFourLevelsAreAccepted) {
  const std::string text = std::string(63, '[') + "{\"x\": 1}" + std::string(63, ']');
  const Value root = Parse(text, kSource);
  const Value* inner = &root;
  // The pointer walks inside root, which must outlive it; at() throws if a level turns out empty.
  for (int i = 0; i < 63; ++i) inner = &inner->items.at(0);
  EXPECT_EQ(GetInt(*inner, "x"), 1);
}

TEST(JsonParse, RootMustBeAnObject) {
  const std::string text = "\n  [1]\n";
  const Value root = Parse(text, kSource);
  EXPECT_EQ(MessageOf([&] { RequireObjectRoot(root, text, kSource); }),
            "Le fichier de niveau .\\levels\\niveau-foret.json ne contient pas un objet JSON "
            "(ligne 2, colonne 3) : la valeur principale est un tableau.");
  EXPECT_EQ(MessageOf([&] { RequireObjectRoot(Parse("null", kSource), "null", kSource); }),
            "Le fichier de niveau .\\levels\\niveau-foret.json ne contient pas un objet JSON "
            "(ligne 1, colonne 1) : la valeur principale est null.");
  // Blanks round an object are no obstacle, and an empty object is enough.
  EXPECT_EQ(MessageOf([&] { RequireObjectRoot(Parse(" {} ", kSource), " {} ", kSource); }), "(no error)");
}

}  // namespace
}  // namespace vorn::testing
