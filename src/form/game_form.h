// The game form: the one window and the one object that holds the whole game
// state. Its operations live in form/, one file per area of the game.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/runtime.h"
#include "engine/animation.h"
#include "engine/bitmap.h"
#include "engine/child_index.h"
#include "engine/scene.h"
#include "form/game_events.h"
#include "form/parking_zone.h"
#include "level/level_types.h"
#include "platform/pictures.h"

namespace vorn {

// What `positionJoueur` gives the contact tests: the player in level coordinates.
struct TPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};

// The player's animation states (`oldAnimation`): what a landing or a contact returns to.
enum AnimationState : std::int32_t {
  kRunningRight = 1,
  kRunningLeft = 2,
  kStandingRight = 3,
  kStandingLeft = 4,
  kCrouchingRight = 5,
  kCrouchingLeft = 6
};

// The player's nine strips, in the order FormCreate loads them; what each
// holds (its file, its field, its frames) is in form/player_strips.h.
enum class PlayerStrip : std::uint8_t { Idle, IdleLeft, Run, RunLeft, Crouch, CrouchLeft, Jump, JumpLeft, Hurt };

// `oldPlateformePosX` when no sliding platform carried the player in the last tick.
inline constexpr float kNoPlatform = -99999;

// The result of `collisionPlateformes`.
struct ResultatCollision {
  bool touche = false;
  Rectangle* plateforme = nullptr;
};

// The level every game plays unless another one is given.
inline constexpr const char* kDefaultLevel = ".\\levels\\niveau-foret.json";

// What the form needs from outside: the local wall-clock time, the seed, the level.
struct FormEnvironment {
  std::function<std::int64_t()> now;      // local time in milliseconds
  std::optional<std::uint32_t> seed;      // none: seeded from a clock reading
  std::string levelFile = kDefaultLevel;  // a game path (data folder) or an absolute path
  GameEventListener* listener = nullptr;  // told what happens; may be null
  bool parkFarAnimations = true;          // false: every animation runs every clock event
  AnimationClock* clock = nullptr;        // what the game's animations run on (null: the process's clock)
};

class TForm1 : public Form {
 public:
  // Builds the scene, then runs FormCreate: a start-up error escapes as EVornError.
  static std::unique_ptr<TForm1> Create(FormEnvironment environment);
  ~TForm1() override;  // FormDestroy

  // The window's title, known before any form exists: the window opens while
  // the first game starts.
  static constexpr const char* kCaption = "Vorn Plateformer";

  // ---- Scene components (built by the scene description) ----
  FloatAnimation* GameLoop = nullptr;
  Layout* layZoneJeu = nullptr;
  Layout* layBackground = nullptr;
  Layout* laySecondPlan = nullptr;
  Layout* layNiveau = nullptr;
  Rectangle* recDecor = nullptr;
  Rectangle* recPlateforme = nullptr;
  Rectangle* recEnnemi = nullptr;
  Rectangle* recBonus = nullptr;
  Rectangle* joueur = nullptr;
  BitmapListAnimation* aniPlayer = nullptr;
  Layout* layInfos = nullptr;
  Layout* layCompteurs = nullptr;
  Layout* layVie = nullptr;
  Image* Image3 = nullptr;
  Label* lblNbVie = nullptr;
  Layout* layCerise = nullptr;
  Image* Image1 = nullptr;
  Label* lblNbCerise = nullptr;
  Layout* layPierre = nullptr;
  Image* Image2 = nullptr;
  Label* lblNbPierre = nullptr;
  Layout* layChrono = nullptr;
  Label* lblChrono = nullptr;
  Label* lblTitre = nullptr;
  Layout* layPremierPlan = nullptr;
  Layout* layMessage = nullptr;
  Rectangle* Rectangle1 = nullptr;
  Label* lblInfo = nullptr;

  // ---- Game state ----
  float vitesseX = 0;
  float vitesseY = 0;
  float gravite = 0;
  float oldPlateformePosX = 0;
  float milieuForm = 0;
  TDirection direction = TDirection::droite;
  std::int32_t variationY = 0;
  std::int32_t nbPierre = 0;
  std::int32_t nbCerise = 0;
  std::int32_t nbVie = 0;
  std::int32_t nbPierreMax = 0;
  bool toucheAvancer = false;
  bool toucheReculer = false;
  bool toucheBaisser = false;
  bool toucheSauter = false;
  bool enCollision = false;
  bool estTouche = false;
  Bitmap playerIdle, playerIdleGauche, playerRun, playerRunGauche, playerBaisser, playerBaisserGauche, playerSauter,
      playerToucher, playerSauterGauche;
  Bitmap tileSet;
  std::int32_t oldAnimation = 0;
  std::int32_t nbLine = 0;
  std::int32_t nbCol = 0;
  std::int32_t TileSize = 0;
  std::int32_t nbTilePerLine = 0;
  std::int32_t playerStartPosX = 0;
  std::int32_t playerStartPosY = 0;
  long double tailleNiveau = 0;  // always a whole number of pixels
  std::unique_ptr<std::vector<Bitmap>> listeDecor;
  std::unique_ptr<std::vector<TBonus>> listeBonus;
  std::unique_ptr<std::vector<TEnnemi>> listeEnnemis;
  std::unique_ptr<std::vector<TPlateforme>> listePlateforme;
  std::unique_ptr<std::vector<TScrolling*>> listeScrollings;  // the strips belong to the scene
  std::int64_t dateDebut = 0;                                 // local time in milliseconds
  std::string titreNiveau;

  // ---- Game flow (game_flow.cpp, game_tick.cpp) ----
  void FormCreate();
  void FormDestroy();
  void initialiserPartie();
  void perdreVie();
  void afficherPerdu();
  void afficherGagne();
  void GameLoopProcess(Component* sender);
  TPoint positionJoueur();

  // ---- Level (level_reader.cpp, level_builders.cpp) ----
  void chargerNiveau(const std::string& path);
  void ordonnerPlans();
  void construireDecor(const std::string& map);
  void construirePlateformes(const std::string& map);
  void construireBonus(const std::string& map);
  void construireEnnemis(const std::string& map);
  Bitmap extraireTuile(std::int32_t index);

  // ---- Player (controls.cpp, contacts.cpp) ----
  void KeyDown(std::uint16_t key, char16_t keyChar) override { FormKeyDown(this, key, keyChar); }
  void KeyUp(std::uint16_t key, char16_t keyChar) override { FormKeyUp(this, key, keyChar); }
  void FormKeyDown(Component* sender, std::uint16_t key, char16_t keyChar);
  void FormKeyUp(Component* sender, std::uint16_t key, char16_t keyChar);
  void avancer();
  void reculer();
  void baisser();
  void sauter();
  void restaurerAnimation();
  // Gives `aniPlayer` one of the nine strips (copied) and its frame count.
  void ShowStrip(PlayerStrip strip);
  ResultatCollision collisionPlateformes(TPoint position);
  void collisionBonus(TPoint position);
  void collisionEnnemis(TPoint position);
  void toucherJoueur();

  // ---- Scene and motion (scene_description.cpp, scrolling.cpp, motions.cpp) ----
  void defilerNiveau(float dx);
  void deplacerJoueurDebut();
  void deplacerJoueurFin();
  void creerAnimation(const std::string& descriptor, Rectangle* rectangle, bool turnsAround);
  void ennemiFinDeplacement(Animation& sender);
  // Decodes the strips the patrols turn round to, so that no clock event
  // waits on a decoder; one that fails is left for its turn to report.
  void WarmTurnStrips();

  // ---- Support ----
  Random& Rng() { return rng_; }
  std::int64_t Now() const { return environment_.now(); }
  // Tells the listener, if any, what just happened. Listeners only listen: the
  // game plays the same, byte for byte, with or without one.
  void Notify(GameEvent event) {
    if (environment_.listener) environment_.listener->OnGameEvent(event);
  }

  // The file name of the strip `aniPlayer` shows ("" for the form's built-in one).
  std::string shownStrip;

 private:
  explicit TForm1(FormEnvironment environment);
  void BuildScene();  // the scene description (scene_description.cpp)

  // Every picture the form loads or makes is counted, so that no level file
  // can ask for more memory than kLevelPixelsMax; `where` says where the
  // picture comes from ("à l'entrée 4 de la carte 'niveau.decor'").
  void CountPixels(std::uint64_t pixels, const std::string& where);
  // For the picture loader: counts a picture before it is decoded or copied.
  PixelCheck PixelBudget(const std::string& image);
  std::uint64_t levelPixels_ = 0;

  std::optional<PlayerStrip> givenStrip_;  // the strip `aniPlayer` holds a copy of
  // Where the platforms, bonuses and enemies are along the level, so that a
  // tick looks only at those near the player (contacts.cpp).
  ChildIndex nearPlatforms_, nearBonuses_, nearEnemies_;
  std::unique_ptr<ParkingZone> parking_;  // the level's animations far from the view sleep
  bool trustsPictures_ = false;           // holds a BeginPictureTrust

  // A jump asked for by the keys, told once the next tick sees it leave the ground.
  bool jumpPending_ = false;

  FormEnvironment environment_;
  Random rng_;
  bool destroyed_ = false;
};

}  // namespace vorn
