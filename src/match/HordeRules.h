#pragma once

// The endless battle opened from the menu once the campaign's first ten levels are won, as
// data/horde.json sets it. Each wave brings more enemies than the last, on the field of the
// design the player's level plays; a wave cleared pays coins for the next and refills the
// launches, and a wave whose launches all fail ends the run.
struct HordeRules {
  // The stored level from which the menu offers the mode: 11 once level 10 is won.
  int unlockLevel = 11;
  // Launches the player has against one wave.
  int launches = 3;
  // Coins on the board when the run starts, and the coins every cleared wave adds.
  int coins = 300;
  int waveCoins = 150;
  // Enemies of wave n: firstEnemies + enemiesPerWave * (n - 1), never more than mostEnemies.
  int firstEnemies = 40;
  int enemiesPerWave = 40;
  int mostEnemies = 1200;
  // How many of a wave stand in the formation at once; the rest march in from the reserve.
  int onField = 1100;
  // The formation's rows: this many enemies side by side, this far apart.
  int rowLength = 40;
  float spacing = 2.6f;
  // Every wave after the first makes the enemies this much healthier, as a fraction.
  float healthPerWave = 0.04f;
  // The horde's enemies have this share of the health the design gives its own: a thousand
  // of the campaign's would outlast any launch.
  float enemyHealth = 1;
  // And pay this share of the design's coins a kill: a thousand kills would buy every card
  // at its highest level by the third wave.
  float killCoins = 1;
  // Soldiers a thrown soldier flies with, itself included: each weapon of a card arms a squad,
  // so a full board throws a crowd without a bigger bucket or a longer queue beside the board.
  int squad = 1;
  // The battle camera watches from this many times its campaign distance: the crowd fills
  // the screen from further back.
  float battleView = 1;
  // The design's cars come once more every carsEvery waves: twice from wave carsEvery + 1.
  int carsEvery = 2;
  // Gems paid at the run's end for every wave cleared past the best before the run.
  int gemsPerNewWave = 10;

  int CarRoundsOfWave(int wave) const { return 1 + (wave > 1 ? wave - 1 : 0) / carsEvery; }
  int EnemiesOfWave(int wave) const {
    const long long n =
        firstEnemies + static_cast<long long>(enemiesPerWave) * (wave > 1 ? wave - 1 : 0);
    return n > mostEnemies ? mostEnemies : static_cast<int>(n);
  }
};
