#pragma once
#include <memory>
#include <span>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Color.h"

class AudioClip;
class AudioSource;
class GameManager;
class CardManager;
class Text;
class Image;
class Button;
class RectTransform;
class ScrollRect;
class Transform;
class SkillPanel;
struct Sprite;

// The main menu and the wallet. It holds the money and gems between runs and shows them,
// switches the menu's three pages with the bottom bar (0 upgrades, 1 home, 2 skill tree),
// shows the new-card panel after a win that unlocks a card design and plays the reward effect
// once after a win.
class MenuController : public Component {
 public:
  bool upgradeTut = false;
  std::vector<int> numberOfUnlockedCards;
  int moneyCount = 0;
  std::vector<Ref<Image>> titleImages;
  std::vector<Ref<GameObject>> cardGroups;
  std::vector<Ref<GameObject>> topSections;
  Ref<GameManager> gameManager;
  Ref<Text> moneyCountText;
  Ref<GameObject> newCardsParent;
  Ref<CardManager> cardManager;
  int currentPanelIndex = 1;
  std::vector<Ref<GameObject>> panels;
  std::vector<Ref<Image>> btnImages;
  std::vector<Ref<Image>> btnLights;
  Color activeColor = Color::white();
  Color deactiveColor = Color::white();
  Color activeColor2 = Color::white();
  Color deactiveColor2 = Color::white();
  std::vector<Ref<RectTransform>> bottomBtns;
  Ref<GameObject> infoPanelsParent;
  int gemCount = 0;
  Ref<Text> gemCountText;
  std::vector<Ref<GameObject>> randomMoneys;
  std::vector<Ref<GameObject>> randomGems;
  std::vector<Ref<Button>> skillBtns;
  int skillLevel = 1;
  int maxSkillLevel = 36;
  std::vector<Ref<Image>> skillBtnImages;
  const Sprite* activeSkillBtn = nullptr;
  std::vector<int> skillPrices;
  std::vector<Ref<GameObject>> skillLinesActive;
  std::vector<Ref<Text>> skillPriceTexts;
  bool scaleEffect = false;
  bool fillEffect = false;
  Ref<ScrollRect> scrollRect;
  Ref<RectTransform> skillTreeContent;
  Ref<GameObject> upgradeTutParent;
  std::vector<Ref<GameObject>> upgradeTutParts;
  // The page each upgrade tutorial hint belongs to, and the sound panel that opens over the
  // home page: a hint shows only on its own page, and never over the sound panel.
  std::vector<int> upgradeTutPages;
  Ref<GameObject> soundPanel;
  // Played as a skill is bought.
  Ref<AudioSource> audioSource;
  std::shared_ptr<const AudioClip> skillSound;
  // The skill tree's titles, and what the bought skills are worth in a match.
  Ref<SkillPanel> skillPanel;

  // Page buttons stand taller for the page on screen.
  static constexpr float kActiveButtonHeight = 190;
  static constexpr float kButtonHeight = 175;
  static constexpr float kMoneyPicturesDelay = 0.1f;
  static constexpr float kGemPicturesDelay = 0.15f;
  static constexpr float kScalePhaseTime = 0.1f;
  static constexpr float kScaleSwell = 1.1f;
  static constexpr float kFillTime = 0.5f;
  // The new-card panel's child 0 stands for the third card type: the first two are always there.
  static constexpr int kFirstNewCardType = 3;

  void Awake() override;
  void Start() override;

  void ChangeMoney(int changeAmount);
  void ChangeGemCount(int n);
  void CheckNewCardPanel();
  void CheckReward();
  // The level now due deals a card type the level just won did not.
  bool BringsNewCardType() const;
  void EnablePanel(int n);
  void CenterOnButton(RectTransform* button);
  void UpgradeTutPartsState(int partIndex, bool state);
  // Shows the upgrade tutorial while its current hint's page is open and nothing covers it.
  void RefreshUpgradeTut();
  void EnableInfoCardPanel(int n);
  void EnableRandomMoneys();
  void EnableRandomGems();
  Routine ScaleEffect(Ref<Transform> theObject);
  Routine FillLineEffect(Ref<Image> theLine);

  // ---- skill tree
  void LoadSkillTree();
  void SetSkillPrices();
  void SkillBtn();
  // Hands the bought skills' bonuses to the match controller.
  void ApplySkillBonuses();

  // ---- upgrade page tabs
  void ForceBtn();
  void PowerupBtn();

  // The scroll position (0 bottom, 1 top) that centres a button at local height y, h high, in
  // content C high seen through a viewport V high; C must exceed V.
  static float CenteredScroll(float contentHeight, float viewportHeight, float y, float h);

  std::span<const Callable> Callables() const override;
};
