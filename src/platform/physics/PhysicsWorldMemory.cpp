// The memory of the physics world's Bullet parts. Bullet's allocator is routed through a
// recycler of small blocks and the allocation counter, so that frame budgets see the blocks it
// takes from the heap; the lists Bullet only ever grows are sized when a world is built.
// Together they keep a fighting frame off the heap while bodies enter and leave the world.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "platform/core/AllocationCounter.h"
#include "platform/physics/PhysicsWorldInternal.h"

namespace {
// Bullet takes and gives back the same small blocks all through a fight: a broadphase proxy
// and two tree nodes each time a body or a standalone collider enters its world (a soldier
// taken from its pool, a ragdoll going loose, a body rebuilt after its colliders changed), and
// two nodes of our query trees each time a collider switches on. Freed blocks of a small size
// are kept on a free list of their size and handed out again, so that only a fight bigger
// than any before it takes new memory from the heap; arrays and other big blocks come from
// the heap and go back to it as usual. Every block taken from the heap is counted with the
// frame's allocations, every block handed out again is counted as reused.
class BlockRecycler {
 public:
  void* Allocate(size_t size) {
    const size_t sizeClass = (size + kGranule - 1) / kGranule;
    if (sizeClass > 0 && sizeClass <= kClasses) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (FreeBlock* block = free_[sizeClass - 1]) {
        free_[sizeClass - 1] = block->next;
        AllocationCounter::NoteLibraryReuse();
        return Payload(block, sizeClass);
      }
    }
    const size_t bytes = sizeClass <= kClasses ? sizeClass * kGranule : size;
    AllocationCounter::NoteLibrary();
    void* raw = std::malloc(kHeader + std::max<size_t>(bytes, 1));
    if (!raw) return nullptr;
    return Payload(raw, sizeClass <= kClasses ? sizeClass : 0);
  }

  // Puts blocks for `count` requests of `size` bytes on the free list, less those already there.
  void Stock(size_t size, int count) {
    const size_t sizeClass = (size + kGranule - 1) / kGranule;
    if (sizeClass == 0 || sizeClass > kClasses) return;
    int spare = 0;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (FreeBlock* b = free_[sizeClass - 1]; b && spare < count; b = b->next) ++spare;
    }
    for (; spare < count; ++spare) {
      AllocationCounter::NoteLibrary();
      void* raw = std::malloc(kHeader + sizeClass * kGranule);
      if (!raw) return;
      Free(Payload(raw, sizeClass));
    }
  }

  void Free(void* p) {
    if (!p) return;
    char* raw = static_cast<char*>(p) - kHeader;
    size_t sizeClass = 0;
    std::memcpy(&sizeClass, raw, sizeof sizeClass);
    if (sizeClass == 0) {
      std::free(raw);
      return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    auto* block = reinterpret_cast<FreeBlock*>(raw);
    block->next = free_[sizeClass - 1];
    free_[sizeClass - 1] = block;
  }

 private:
  struct FreeBlock {
    FreeBlock* next;
  };
  // Bullet asks for its tree nodes, proxies, manifolds and collision algorithms with room for
  // its own alignment added; all of them stay below this.
  static constexpr size_t kGranule = 16;
  static constexpr size_t kClasses = 64;  // blocks up to 1 KiB
  // The size class sits in front of the block; 16 bytes keep malloc's alignment.
  static constexpr size_t kHeader = 16;

  static void* Payload(void* raw, size_t sizeClass) {
    std::memcpy(raw, &sizeClass, sizeof sizeClass);
    return static_cast<char*>(raw) + kHeader;
  }

  // The game steps its worlds on one thread; the lock keeps the lists whole should another
  // thread ever build one.
  std::mutex mutex_;
  FreeBlock* free_[kClasses] = {};
};

// Never destroyed: Bullet objects that outlive static destruction still free their blocks.
BlockRecycler& Recycler() {
  alignas(BlockRecycler) static unsigned char storage[sizeof(BlockRecycler)];
  static BlockRecycler* recycler = new (storage) BlockRecycler();
  return *recycler;
}

void* BulletAlloc(size_t size) {
  return Recycler().Allocate(size);
}
void BulletFree(void* p) {
  Recycler().Free(p);
}
// Every block Bullet frees must have come from the same functions: routed while the program
// starts, before any Bullet object exists (a world's own parts are taken with Bullet's
// allocator too), and asked again, a no-op, as a world builds its configuration.
bool RouteBulletAllocations() {
  static const bool routed = [] {
    Recycler();
    btAlignedAllocSetCustom(&BulletAlloc, &BulletFree);
    return true;
  }();
  return routed;
}
const bool kBulletRouted = RouteBulletAllocations();

// Room for the biggest battle in the lists Bullet keeps across steps and only ever grows,
// taken when the world is built, so that a step bigger than any before it does not grow them
// in the middle of a fight. The largest level designs stay under 512 objects in the world at
// once, 1,024 overlapping boxes, 256 joints, 256 touching pairs, and 100 bodies, 128 contact
// and 340 joint rows in one solve: these leave two to four times that.
constexpr int kReservedObjects = 2048;
constexpr int kReservedJoints = 1024;
constexpr int kReservedManifolds = 1024;
constexpr int kReservedSolverBodies = 512;
// A horde of 1,000 fighting 200 soldiers and card units, their reach over all of it, keeps more
// than 16,384 boxes overlapping at its peak.
constexpr int kReservedPairs = 32768;
constexpr int kReservedSolverContacts = 1024;
constexpr int kReservedSolverRows = 1024;
// Spare blocks for the broadphase (a proxy and two tree nodes for each object in the world)
// and the query trees (two nodes for each collider switched on). Other Bullet objects of the
// same block size draw on them too: the level-30 fight, with its enemies at full strength and
// soldiers falling fast, took more than 2,048 blocks of a proxy's size at its peak.
constexpr int kStockedTreeNodes = 8192;
constexpr int kStockedProxies = 4096;

// What btAlignedAlloc asks our allocator for, for an object of `size` bytes on 16.
constexpr size_t AlignedRequest(size_t size) {
  return size + sizeof(void*) + 15;
}

// Bullet keeps the lists below protected. A class derived from their owner may form a pointer
// to each, and a pointer to a member works on any object of the owner: the world's own parts.
struct DispatcherLists : btCollisionDispatcher {
  static void Reserve(btCollisionDispatcher& d) {
    (d.*&DispatcherLists::m_manifoldsPtr).reserve(kReservedManifolds);
  }
};

struct SolverLists : btSequentialImpulseConstraintSolver {
  static void Reserve(btSequentialImpulseConstraintSolver& s) {
    (s.*&SolverLists::m_tmpSolverBodyPool).reserve(kReservedSolverBodies);
    (s.*&SolverLists::m_tmpSolverContactConstraintPool).reserve(kReservedSolverContacts);
    (s.*&SolverLists::m_tmpSolverContactFrictionConstraintPool).reserve(kReservedSolverContacts);
    (s.*&SolverLists::m_tmpSolverNonContactConstraintPool).reserve(kReservedSolverRows);
    (s.*&SolverLists::m_orderTmpConstraintPool).reserve(kReservedSolverContacts);
    (s.*&SolverLists::m_orderFrictionConstraintPool).reserve(kReservedSolverContacts);
    (s.*&SolverLists::m_orderNonContactConstraintPool).reserve(kReservedSolverRows);
    (s.*&SolverLists::m_tmpConstraintSizesPool).reserve(kReservedJoints);
  }
};

struct WorldLists : btDiscreteDynamicsWorld {
  static void Reserve(btDiscreteDynamicsWorld& w) {
    (w.*&WorldLists::m_collisionObjects).reserve(kReservedObjects);
    (w.*&WorldLists::m_nonStaticRigidBodies).reserve(kReservedObjects);
    (w.*&WorldLists::m_constraints).reserve(kReservedJoints);
    (w.*&WorldLists::m_sortedConstraints).reserve(kReservedJoints);
  }
};

// The island manager keeps its per-step lists (the touching pairs, the bodies of an island)
// private and offers no way to size them. An explicit instantiation may name a private member
// (the language waives access checks there): the one way to reach them without patching Bullet.
using IslandManifolds = btAlignedObjectArray<btPersistentManifold*> btSimulationIslandManager::*;
using IslandBodies = btAlignedObjectArray<btCollisionObject*> btSimulationIslandManager::*;
struct ManifoldsTag {};
struct BodiesTag {};
IslandManifolds MemberOf(ManifoldsTag);
IslandBodies MemberOf(BodiesTag);
template <class Tag, auto Member>
struct Expose {
  friend decltype(Member) MemberOf(Tag) { return Member; }
};
template struct Expose<ManifoldsTag, &btSimulationIslandManager::m_islandmanifold>;
template struct Expose<BodiesTag, &btSimulationIslandManager::m_islandBodies>;

// The pair cache grows its list and its hash table together, and only as pairs are added: it
// is taken to the size of the biggest battle by adding that many pairs of stand-in proxies (no
// objects, and the world's filter is not set yet) and taking them away again.
void GrowPairCache(btOverlappingPairCache& cache) {
  int proxyCount = 2;
  while (proxyCount * (proxyCount - 1) / 2 < kReservedPairs) ++proxyCount;
  std::vector<btBroadphaseProxy> proxies(static_cast<size_t>(proxyCount));
  for (int i = 0; i < proxyCount; ++i) {
    proxies[i].m_uniqueId = i + 1;
    proxies[i].m_collisionFilterGroup = proxies[i].m_collisionFilterMask = -1;
  }
  int pairs = 0;
  for (int a = 0; a < proxyCount && pairs < kReservedPairs; ++a)
    for (int b = a + 1; b < proxyCount && pairs < kReservedPairs; ++b, ++pairs)
      cache.addOverlappingPair(&proxies[a], &proxies[b]);
  // Last first, so that no pair moves in the list as the others go.
  btBroadphasePairArray& list = cache.getOverlappingPairArray();
  while (list.size() > 0) {
    const btBroadphasePair& last = list[list.size() - 1];
    cache.removeOverlappingPair(last.m_pProxy0, last.m_pProxy1, nullptr);
  }
}
}  // namespace

namespace physics_internal {

btDefaultCollisionConstructionInfo ConfigurationInfo() {
  RouteBulletAllocations();
  Recycler().Stock(AlignedRequest(sizeof(btDbvtNode)), kStockedTreeNodes);
  Recycler().Stock(AlignedRequest(sizeof(btDbvtProxy)), kStockedProxies);
  return btDefaultCollisionConstructionInfo();
}

}  // namespace physics_internal

void PhysicsWorld::Impl::SizeForBattle() {
  DispatcherLists::Reserve(dispatcher);
  SolverLists::Reserve(solver);
  WorldLists::Reserve(world);
  btSimulationIslandManager& islands = *world.getSimulationIslandManager();
  islands.getUnionFind().allocate(kReservedObjects);
  (islands.*MemberOf(ManifoldsTag{})).reserve(kReservedManifolds);
  (islands.*MemberOf(BodiesTag{})).reserve(kReservedObjects);
  GrowPairCache(*broadphase.getOverlappingPairCache());
  // Each island is solved as it comes rather than copied into a batch of islands first: the
  // batch's lists live in a class Bullet does not publish, so they could not be sized here and
  // grew whenever a step's islands outgrew every earlier one. Islands share no moving body, so
  // solving them one by one computes the same impulses.
  world.getSolverInfo().m_minimumSolverBatchSize = 1;
}
