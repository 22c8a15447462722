// The form's scene as it comes into being: the play area with the level's
// containers and the player, the head-up display, and the hidden message panel.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/embedded.h"
#include "engine/play_field.h"
#include "form/game_form.h"
#include "form/panel_style.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

constexpr Pixel kTransparent = 0x00000000;
constexpr Pixel kChronoColor = 0xFFF83E3E;
constexpr Pixel kTitleColor = 0xFF1160D1;
// Each text of the head-up display is ringed with the shade it stands out
// from most, so it reads over a dark sky as over a light one.
constexpr Pixel kLightHalo = 0xFFFFFFFF;  // round the black counters and the blue title
constexpr Pixel kDarkHalo = 0xFF000000;   // round the red clock
constexpr float kHaloWidth = 2;           // window pixels
// The title grows leftwards over the empty middle of the display, up to the
// counters' column; a name longer still is drawn smaller.
constexpr float kTitleRoom = 640;

// The form's own pictures travel inside the program; an absent one draws
// nothing. They never change, so each is decoded once per run of the program.
Bitmap EmbeddedBitmap(const char* name) {
  static std::map<std::string, Bitmap, std::less<>> decoded;
  if (const auto it = decoded.find(std::string_view(name)); it != decoded.end()) return it->second;
  auto bytes = EmbeddedPicture(name);
  Bitmap bitmap = bytes.empty() ? Bitmap() : LoadBitmapFromMemory(bytes, name);
  decoded.emplace(name, bitmap);
  return bitmap;
}

// A container of the level: a picture fill without a picture, a transparent outline.
Rectangle* Container(Component* parent, const char* name, float x) {
  Rectangle* r = Place<Rectangle>(parent, name, x, 0, 100, kPlayFieldHeight);
  r->Fill.Kind = BrushKind::Bitmap;
  r->Stroke.Color = kTransparent;
  return r;
}

// One of the unused plane layouts: hidden for the whole run.
Layout* HiddenPlane(Component* parent, const char* name) {
  Layout* plane = Place<Layout>(parent, name, 0, 0, kPlayFieldWidth, kPlayFieldHeight);
  plane->Visible = false;
  Rectangle* picture = Place<Rectangle>(plane, "", 0, 0, kPlayFieldWidth, kPlayFieldHeight);
  picture->Fill.Kind = BrushKind::Bitmap;
  picture->Stroke.Kind = BrushKind::None;
  return plane;
}

Label* CounterLabel(Component* row, const char* name, float height) {
  Label* label = Place<Label>(row, name, 34, 0, 633, height);
  label->Font.Size = 16;
  label->Font.Bold = true;
  label->HorzAlign = TextAlign::Leading;
  label->VertAlign = TextAlign::Center;
  label->HaloColor = kLightHalo;
  label->HaloWidth = kHaloWidth;
  return label;
}

Image* Icon(Component* row, const char* name, float height, const char* picture) {
  Image* icon = Place<Image>(row, name, 5, 0, 24, height);
  icon->Picture = EmbeddedBitmap(picture);
  return icon;
}

}  // namespace

void TForm1::BuildScene() {
  Caption = kCaption;
  ClientWidth = kWindowWidth;
  ClientHeight = kWindowHeight;

  // The game clock: only its process event matters; "tag" is an integer, never written.
  GameLoop = Make<FloatAnimation>();
  GameLoop->Name = "GameLoop";
  GameLoop->Duration = 0.2f;
  GameLoop->Loop = true;
  GameLoop->StartValue = 0;
  GameLoop->StopValue = 1;
  GameLoop->PropertyName = "tag";
  GameLoop->OnProcess = [this](Animation& sender) { GameLoopProcess(&sender); };

  layZoneJeu = Place<Layout>(this, "layZoneJeu", 0, 0, kPlayFieldWidth, kPlayFieldHeight);
  layZoneJeu->Scale = {kPlayFieldScale, kPlayFieldScale};
  layBackground = HiddenPlane(layZoneJeu, "layBackground");
  laySecondPlan = HiddenPlane(layZoneJeu, "laySecondPlan");

  layNiveau = Place<Layout>(layZoneJeu, "layNiveau", 0, 0, 200, kPlayFieldHeight);
  recDecor = Container(layNiveau, "recDecor", 8);
  recPlateforme = Container(layNiveau, "recPlateforme", 0);
  recEnnemi = Container(layNiveau, "recEnnemi", 24);
  recBonus = Container(layNiveau, "recBonus", 16);

  Bitmap standing = EmbeddedBitmap("player-standing.png");
  joueur = Place<Rectangle>(layZoneJeu, "joueur", 1, 75, 32, 32);
  joueur->Fill.Kind = BrushKind::Bitmap;
  joueur->Fill.Bitmap.SetSize(33, 32);
  joueur->Fill.Bitmap.CopyRect(standing, 0, 0, 33, 32, 0, 0);
  joueur->Stroke.Kind = BrushKind::None;
  aniPlayer = joueur->Make<BitmapListAnimation>();
  aniPlayer->Name = "aniPlayer";
  aniPlayer->AnimationBitmap = std::move(standing);
  aniPlayer->AnimationCount = 4;
  aniPlayer->Duration = 0.8f;
  aniPlayer->Interpolation = Interpolation::Linear;
  aniPlayer->Loop = true;
  aniPlayer->PropertyName = "Fill.Bitmap.Bitmap";

  // The head-up display: scale 0.5 inside the play area, so its units are window pixels.
  layInfos = Place<Layout>(layZoneJeu, "layInfos", 2.5f, 2.5f, 795, 75);
  layInfos->Scale = {0.5f, 0.5f};
  layCompteurs = Place<Layout>(layInfos, "layCompteurs", 0, 0, 667, 75);
  layVie = Place<Layout>(layCompteurs, "layVie", 0, 0, 667, 28);
  Image3 = Icon(layVie, "Image3", 28, "icon-vie.png");
  lblNbVie = CounterLabel(layVie, "lblNbVie", 28);
  layCerise = Place<Layout>(layCompteurs, "layCerise", 0, 28, 667, 24);
  Image1 = Icon(layCerise, "Image1", 24, "icon-cerise.png");
  lblNbCerise = CounterLabel(layCerise, "lblNbCerise", 24);
  layPierre = Place<Layout>(layCompteurs, "layPierre", 0, 52, 667, 24);
  Image2 = Icon(layPierre, "Image2", 24, "icon-pierre.png");
  lblNbPierre = CounterLabel(layPierre, "lblNbPierre", 24);

  layChrono = Place<Layout>(layInfos, "layChrono", 667, 0, 128, 75);
  lblChrono = Place<Label>(layChrono, "lblChrono", 0, 5, 118, 36);
  lblChrono->Font = {.Size = 22, .Bold = true, .Italic = true};
  lblChrono->Color = kChronoColor;
  lblChrono->HorzAlign = TextAlign::Trailing;
  lblChrono->VertAlign = TextAlign::Leading;
  lblChrono->Text = "00:00";
  lblChrono->HaloColor = kDarkHalo;
  lblChrono->HaloWidth = kHaloWidth;
  lblTitre = Place<Label>(layChrono, "lblTitre", 118 - kTitleRoom, 41, kTitleRoom, 34);
  lblTitre->Font = {.Size = 20, .Black = true};
  lblTitre->Color = kTitleColor;
  lblTitre->HaloColor = kLightHalo;
  lblTitre->HaloWidth = kHaloWidth;
  lblTitre->ShrinkToFit = true;
  lblTitre->HorzAlign = TextAlign::Trailing;
  lblTitre->VertAlign = TextAlign::Center;

  layPremierPlan = HiddenPlane(layZoneJeu, "layPremierPlan");

  // The message panel, centred in the client area and hidden until an ending.
  layMessage = Place<Layout>(this, "layMessage", (kWindowWidth - kPanelWidth) / 2, (kWindowHeight - kPanelHeight) / 2,
                             kPanelWidth, kPanelHeight);
  layMessage->Visible = false;
  Rectangle1 = Place<Rectangle>(layMessage, "Rectangle1", 0, 0, kPanelWidth, kPanelHeight);
  StylePanel(*layMessage, *Rectangle1);
  lblInfo = Place<Label>(layMessage, "lblInfo", 10, 10, kPanelWidth - 20, kPanelHeight - 20);
  lblInfo->Color = kPanelTextColor;
  lblInfo->HorzAlign = TextAlign::Center;
  lblInfo->VertAlign = TextAlign::Center;
  lblInfo->WordWrap = true;

  aniPlayer->Start();
}

}  // namespace vorn
