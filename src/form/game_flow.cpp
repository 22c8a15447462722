// Start-up and shut-down of the form, the start of a game, the loss of a
// life and the two endings.
#include <chrono>

#include "engine/play_field.h"
#include "form/game_form.h"
#include "form/player_strips.h"
#include "level/level_format.h"
#include "platform/pictures.h"

namespace vorn {

namespace {

// Brings the form from construction to a running game and on to its ending. Create builds the
// scene, then FormCreate loads the strips and the level and calls initialiserPartie, which resets
// the counters and starts GameLoop. From then on the tick drives the rest, calling perdreVie on a
// fall and one of the two endings when the game is decided.
const char* const kRestart = "Relancez le jeu pour débuter une nouvelle partie.";
const char* const kLineBreak = "\r\n";

constexpr std::int32_t kStartLives = 3;

}  // namespace

TForm1::TForm1(FormEnvironment environment) : environment_(std::move(environment)) {
  Clock = environment_.clock;
  // Now() calls this function without a test, so an empty one must be replaced here.
  if (!environment_.now) {
    environment_.now = [] {
      using namespace std::chrono;
      return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    };
  }
  BuildScene();
}

// FormCreate runs once the unique_ptr owns the form, so if it throws, the destructor still
// releases the lists and the picture trust.
std::unique_ptr<TForm1> TForm1::Create(FormEnvironment environment) {
  std::unique_ptr<TForm1> form(new TForm1(std::move(environment)));
  form->FormCreate();
  return form;
}

TForm1::~TForm1() {
  FormDestroy();
  if (trustsPictures_) EndPictureTrust();
}

void TForm1::FormCreate() {
  // A new game sees pictures changed on disk since the last one.
  BeginPictureTrust();
  trustsPictures_ = true;
  listeDecor = std::make_unique<std::vector<Bitmap>>();
  listeBonus = std::make_unique<std::vector<TBonus>>();
  listeEnnemis = std::make_unique<std::vector<TEnnemi>>();
  listePlateforme = std::make_unique<std::vector<TPlateforme>>();
  listeScrollings = std::make_unique<std::vector<TScrolling*>>();

  // construireBonus draws from this generator, so it is seeded before the level loads.
  rng_.Seed(environment_.seed.value_or(
      static_cast<std::uint32_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())));

  vitesseY = 0;
  vitesseX = 0;

  layZoneJeu->Scale = {kPlayFieldScale, kPlayFieldScale};
  ClientWidth = kWindowWidth;
  ClientHeight = kWindowHeight;
  // Half the window in unscaled pixels, less the player's width: 1000 wide at scale 2 with a
  // 40-pixel player would give 250 - 40 = 210.
  milieuForm = static_cast<float>(ClientWidth * 0.5 / layZoneJeu->Scale.X - joueur->Width);

  // The player's strips count in the level's pixel budget like any picture.
  for (const PlayerStripFacts& strip : kPlayerStrips) {
    const std::string path = SpritePath(strip.file);
    this->*strip.field = LoadBitmapFromFile(path, PixelBudget(path));
  }

  tileSet = Bitmap();
  chargerNiveau(environment_.levelFile);
  WarmTurnStrips();
  if (environment_.parkFarAnimations) {
    parking_ = std::make_unique<ParkingZone>(*layNiveau,
                                             std::vector<const Control*>{recDecor, recPlateforme, recEnnemi, recBonus},
                                             ClientWidth / double{layZoneJeu->Scale.X});
  }
  // Comes last because it runs a tick at once, which already needs the level and its lists.
  initialiserPartie();
}

void TForm1::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  listeDecor.reset();
  listeBonus.reset();
  listeEnnemis.reset();
  listePlateforme.reset();
  listeScrollings.reset();
}

void TForm1::initialiserPartie() {
  toucheAvancer = false;
  toucheReculer = false;
  toucheBaisser = false;
  toucheSauter = false;
  estTouche = false;
  oldAnimation = kStandingRight;
  direction = TDirection::droite;
  nbPierre = 0;
  nbCerise = 0;
  nbVie = kStartLives;
  lblTitre->Text = titreNiveau;
  dateDebut = Now();
  Notify(GameEvent::Started);
  GameLoop->Start();  // runs the first tick at once
}

// Cherries are lost but gems stay. The last life takes nbVie from 1 to 0, and the next tick then
// shows the loss.
void TForm1::perdreVie() {
  layNiveau->Position.X = 0;
  joueur->Position = {static_cast<float>(playerStartPosX), static_cast<float>(playerStartPosY)};
  nbCerise = 0;
  for (TScrolling* strip : *listeScrollings) strip->Position.X = 0;
  nbVie = nbVie - 1;
}

namespace {

// Endings are shown again on every tick; only the first showing is news.
void ShowEnding(TForm1& form, std::string text, GameEvent ending) {
  // The play area's visibility is the record of a first showing, so it must be read before it is
  // cleared below.
  if (form.layZoneJeu->Visible) form.Notify(ending);
  form.lblInfo->Text = std::move(text);
  form.layMessage->Visible = true;
  form.layZoneJeu->Visible = false;
  form.layMessage->BringToFront();
}

}  // namespace

void TForm1::afficherPerdu() { ShowEnding(*this, std::string("Perdu... :(") + kLineBreak + kRestart, GameEvent::Lost); }

// The tick calls this before it refreshes lblChrono, so the time shown is the previous tick's and
// stays the same on repeated showings.
void TForm1::afficherGagne() {
  ShowEnding(
      *this,
      std::string("Félicitations !!!") + kLineBreak + "Vous avez gagné en " + lblChrono->Text + kLineBreak + kRestart,
      GameEvent::Won);
}

}  // namespace vorn
