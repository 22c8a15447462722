// Writes the form's fields and the scene's moving parts as JSON.
#include "form/state_file.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/number_text.h"

namespace vorn {

namespace {

class Writer {
 public:
  std::string out;

  void Key(const char* k) {
    String(k);
    out += ':';
  }
  void Open(char c) {
    Separate();
    out += c;
  }
  void Close(char c) { out += c; }
  void Number(float v) {
    Separate();
    // JSON has no infinity nor NaN. The level's ranges keep them out of the
    // game; should one appear, it stays visible and readable: an infinity as a
    // number beyond every float (JavaScript and Python read it back as one),
    // NaN as the text "NaN".
    if (std::isinf(v)) {
      out += v > 0 ? "1e999" : "-1e999";
      return;
    }
    if (std::isnan(v)) {
      out += "\"NaN\"";
      return;
    }
    char buf[32];
    auto r = ShortestFloatText(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  void Integer(std::int64_t v) {
    Separate();
    out += std::to_string(v);
  }
  void Bool(bool v) {
    Separate();
    out += v ? "true" : "false";
  }
  void String(const std::string& s) {
    Separate();
    out += '"';
    for (unsigned char c : s) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
          } else {
            out += static_cast<char>(c);
          }
      }
    }
    out += '"';
  }

 private:
  // A value or key follows another one unless it opens a container or follows a key.
  void Separate() {
    if (!out.empty() && out.back() != '[' && out.back() != '{' && out.back() != ':') out += ',';
  }
};

// One key and its value a line, as the file reads.
// clang-format off
void Rectangles(Writer& w, const char* key, const Component& container) {
  w.Key(key);
  w.Open('[');
  for (std::size_t i = 0; i < container.ChildCount(); ++i) {
    auto* r = dynamic_cast<const Control*>(container.Child(i));
    if (!r) continue;
    w.Open('{');
    w.Key("name"); w.String(r->Name);
    w.Key("x"); w.Number(r->Position.X);
    w.Key("y"); w.Number(r->Position.Y);
    w.Key("width"); w.Number(r->Width);
    w.Key("height"); w.Number(r->Height);
    w.Key("rotation"); w.Number(r->RotationAngle);
    w.Key("opacity"); w.Number(r->Opacity());
    w.Key("tag"); w.Integer(r->Tag);
    w.Close('}');
  }
  w.Close(']');
}
// clang-format on

}  // namespace

// One key and its value a line, as the file reads.
// clang-format off
std::string DescribeState(const TForm1& f, std::int64_t tick) {
  // Far-away animations sleep between looks: the whole scene is read here.
  ClockOf(f).CatchUpAll();
  Writer w;
  w.Open('{');
  w.Key("tick"); w.Integer(tick);
  w.Key("vitesseX"); w.Number(f.vitesseX);
  w.Key("vitesseY"); w.Number(f.vitesseY);
  w.Key("gravite"); w.Number(f.gravite);
  w.Key("oldPlateformePosX"); w.Number(f.oldPlateformePosX);
  w.Key("direction"); w.String(f.direction == TDirection::droite ? "droite" : "gauche");
  w.Key("variationY"); w.Integer(f.variationY);
  w.Key("nbPierre"); w.Integer(f.nbPierre);
  w.Key("nbCerise"); w.Integer(f.nbCerise);
  w.Key("nbVie"); w.Integer(f.nbVie);
  w.Key("nbPierreMax"); w.Integer(f.nbPierreMax);
  w.Key("toucheAvancer"); w.Bool(f.toucheAvancer);
  w.Key("toucheReculer"); w.Bool(f.toucheReculer);
  w.Key("toucheBaisser"); w.Bool(f.toucheBaisser);
  w.Key("toucheSauter"); w.Bool(f.toucheSauter);
  w.Key("enCollision"); w.Bool(f.enCollision);
  w.Key("estTouche"); w.Bool(f.estTouche);
  w.Key("oldAnimation"); w.Integer(f.oldAnimation);
  w.Key("nbLine"); w.Integer(f.nbLine);
  w.Key("nbCol"); w.Integer(f.nbCol);
  w.Key("TileSize"); w.Integer(f.TileSize);
  w.Key("nbTilePerLine"); w.Integer(f.nbTilePerLine);
  w.Key("playerStartPosX"); w.Integer(f.playerStartPosX);
  w.Key("playerStartPosY"); w.Integer(f.playerStartPosY);
  w.Key("tailleNiveau"); w.Integer(static_cast<std::int64_t>(f.tailleNiveau));
  w.Key("titreNiveau"); w.String(f.titreNiveau);
  w.Key("milieuForm"); w.Number(f.milieuForm);

  w.Key("joueur");
  w.Open('{');
  w.Key("x"); w.Number(f.joueur->Position.X);
  w.Key("y"); w.Number(f.joueur->Position.Y);
  w.Key("width"); w.Number(f.joueur->Width);
  w.Key("height"); w.Number(f.joueur->Height);
  w.Key("rotation"); w.Number(f.joueur->RotationAngle);
  w.Close('}');
  w.Key("aniPlayer");
  w.Open('{');
  w.Key("strip"); w.String(f.shownStrip);
  w.Key("frames"); w.Integer(f.aniPlayer->AnimationCount);
  w.Close('}');
  w.Key("layNiveau"); w.Open('{'); w.Key("x"); w.Number(f.layNiveau->Position.X); w.Close('}');
  w.Key("layZoneJeu"); w.Open('{'); w.Key("visible"); w.Bool(f.layZoneJeu->Visible); w.Close('}');
  w.Key("layMessage"); w.Open('{'); w.Key("visible"); w.Bool(f.layMessage->Visible); w.Close('}');

  w.Key("labels");
  w.Open('{');
  for (const Label* l : {f.lblInfo, f.lblNbVie, f.lblNbCerise, f.lblNbPierre, f.lblChrono, f.lblTitre}) {
    w.Key(l->Name.c_str());
    w.String(l->Text);
  }
  w.Close('}');

  w.Key("scrollings");
  w.Open('[');
  if (f.listeScrollings) {
    for (const TScrolling* s : *f.listeScrollings) {
      w.Open('{');
      w.Key("x"); w.Number(s->Position.X);
      w.Key("y"); w.Number(s->Position.Y);
      w.Key("zorder"); w.Integer(s->ZOrder());
      w.Key("vitesse"); w.Number(s->Vitesse());
      w.Close('}');
    }
  }
  w.Close(']');

  Rectangles(w, "plateformes", *f.recPlateforme);
  Rectangles(w, "bonus", *f.recBonus);
  Rectangles(w, "ennemis", *f.recEnnemi);

  w.Key("zoneJeuOrder");
  w.Open('[');
  for (std::size_t i = 0; i < f.layZoneJeu->ChildCount(); ++i) {
    auto* c = dynamic_cast<const Control*>(f.layZoneJeu->Child(i));
    if (!c || !c->Visible) continue;
    std::string name = c->Name;
    if (f.listeScrollings) {
      for (std::size_t k = 0; k < f.listeScrollings->size(); ++k)
        if ((*f.listeScrollings)[k] == c) name = "scrolling" + std::to_string(k);
    }
    w.String(name);
  }
  w.Close(']');
  w.Close('}');
  w.out += '\n';
  return w.out;
}
// clang-format on

}  // namespace vorn
