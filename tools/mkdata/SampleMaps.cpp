#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Text.h"
#include "tools/mkdata/PalettePicture.h"
#include "tools/mkdata/SampleData.h"
#include "tools/mkdata/SampleTiles.h"
#include "tools/mkdata/SampleWorld.h"
#include "tools/mkdata/Utf16File.h"

// The sample world: the town, its houses and shops, three fields, two caves and a tower. Every map
// is a file of 19 planes (17 tile layers, the collision layer 17 and the start cells in plane 18),
// eight object pages and the formation file, named by the map's scenario lists.
namespace {

using namespace tiles;

constexpr int kPlanes = 19;
constexpr int kCollision = 17;
constexpr int kStarts = 18;

// Facing directions of an object page (the page stores direction, the game multiplies by 10).
enum Dir { kUp = 0, kDown = 1, kLeft = 2, kRight = 5 };

// Sheets of the shared object pictures.
constexpr int kNoSheet = 1;  // the empty right half of the leader's sheet
constexpr int kTownsfolk = 2;
constexpr int kElder = 6;
constexpr int kMerchant = 8;
constexpr int kInnkeeper = 10;
constexpr int kSoldier = 12;
constexpr int kKing = 15;
constexpr int kChest = 16;
constexpr int kDoor = 18;
constexpr int kBoss913 = 22;
constexpr int kBoss916 = 23;
constexpr int kCaptive = 24;
constexpr int kShopkeeper = 64;
constexpr int kSmith = 66;
constexpr int kWanderer = 74;
constexpr int kGuard = 86;
constexpr int kCounter = 128;

double Hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u ^
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 15)) * 2246822507u;
    h ^= h >> 13;
    return (h & 0xFFFFFF) / static_cast<double>(0x1000000);
}

struct ObjectDef {
    int number;
    int column;
    int row;
    int sheet;
    int flat;
    int facing;  // direction 0..7
    int motionKind;
    int restoresFacing;
    int eventParam;
    int turnsToTalker;
    int animMode;
    int triggerKind;
};

class MapBuild {
public:
    MapBuild(int id, int width, int height)
        : id(id), w(width), h(height), cells(static_cast<size_t>(kPlanes * width * height), 0) {}

    bool Inside(int c, int r) const { return c >= 0 && r >= 0 && c < w && r < h; }
    void Set(int layer, int c, int r, uint16_t value) {
        if (Inside(c, r)) cells[(static_cast<size_t>(layer) * h + r) * w + c] = value;
    }
    uint16_t Get(int layer, int c, int r) const {
        return Inside(c, r) ? cells[(static_cast<size_t>(layer) * h + r) * w + c] : 1;
    }
    void Block(int c, int r) { Set(kCollision, c, r, 1); }
    void Free(int c, int r) { Set(kCollision, c, r, 0); }
    bool Blocked(int c, int r) const { return Get(kCollision, c, r) == 1; }

    // Fills a rectangle of one layer; with solid, the collision layer too.
    void Rect(int layer, int c0, int r0, int cw, int rh, uint16_t value) {
        for (int r = r0; r < r0 + rh; ++r)
            for (int c = c0; c < c0 + cw; ++c) Set(layer, c, r, value);
    }
    void Solid(int c0, int r0, int cw, int rh, bool solid) {
        Rect(kCollision, c0, r0, cw, rh, solid ? 1 : 0);
    }
    // A standing thing on layer 3 that blocks its cell.
    void Thing(int c, int r, uint16_t value) {
        Set(3, c, r, value);
        Block(c, r);
    }

    void Add(const ObjectDef& object) { objects.push_back(object); }
    void Person(int n, int c, int r, int sheet, int motionKind = 0, int eventParam = 1, int facing = kDown) {
        Add({n, c, r, sheet, 0, facing, motionKind, 1, eventParam, 1, 0, 0});
    }
    void Chest(int n, int c, int r) { Add({n, c, r, kChest, 0, kDown, 0, 1, 1, 0, 0, 0}); }
    // A door in a house's front wall, opened by pushing up from the cell below.
    void Door(int n, int c, int r) { Add({n, c, r, kDoor, 1, kDown, 0, 1, 0, 0, 0, 2}); }
    // A walk-on warp: its two cells are floor and the cells beyond it are wall.
    void Warp(int n, int c, int r, Dir beyond) {
        Add({n, c, r, kNoSheet, 1, kDown, 0, 0, 0, 0, 0, 1});
        Free(c, r);
        Free(c + 1, r);
        switch (beyond) {
            case kUp:
                Block(c, r - 1);
                Block(c + 1, r - 1);
                break;
            case kDown:
                Block(c, r + 1);
                Block(c + 1, r + 1);
                break;
            case kLeft:
                Block(c - 1, r);
                break;
            default:
                Block(c + 2, r);
                break;
        }
    }

    // The outermost ring always blocks, and so do cells (0, 0) and (1, 0) where unplaced objects sit.
    void CloseBorder() {
        for (int c = 0; c < w; ++c) {
            Block(c, 0);
            Block(c, h - 1);
        }
        for (int r = 0; r < h; ++r) {
            Block(0, r);
            Block(w - 1, r);
        }
    }

    int id;
    int w;
    int h;
    std::vector<uint16_t> cells;
    std::vector<ObjectDef> objects;
};

// ---- Outdoor pieces ----

void Meadow(MapBuild& m, int seed) {
    for (int r = 0; r < m.h; ++r) {
        for (int c = 0; c < m.w; ++c) {
            const double n = Hash(c, r, seed);
            m.Set(0, c, r, n < 0.06 ? kFlowers : static_cast<uint16_t>(kGrass + static_cast<int>(n * 3) % 3));
        }
    }
}

// Trees fill a rectangle: upper and lower halves of trees on alternate rows, all blocking.
void Forest(MapBuild& m, int c0, int r0, int cw, int rh) {
    for (int r = r0; r < r0 + rh; ++r)
        for (int c = c0; c < c0 + cw; ++c) m.Thing(c, r, (r % 2 == 0) ? kTreeTop : kTreeLow);
}

void ForestRing(MapBuild& m, int depth) {
    Forest(m, 0, 0, m.w, depth);
    Forest(m, 0, m.h - depth, m.w, depth);
    Forest(m, 0, 0, depth, m.h);
    Forest(m, m.w - depth, 0, depth, m.h);
}

// Opens a rectangle: ground of the given tile, nothing standing, free to walk.
void Clear(MapBuild& m, int c0, int r0, int cw, int rh, uint16_t ground) {
    m.Rect(0, c0, r0, cw, rh, ground);
    m.Rect(3, c0, r0, cw, rh, 0);
    m.Rect(1, c0, r0, cw, rh, 0);
    m.Solid(c0, r0, cw, rh, false);
}

// A path of the given width from (c0, r0) across to c1, then down or up to r1.
void Path(MapBuild& m, int c0, int r0, int c1, int r1, int width) {
    Clear(m, std::min(c0, c1), r0, std::abs(c1 - c0) + width, width, kPath);
    Clear(m, c1, std::min(r0, r1), width, std::abs(r1 - r0) + width, kPath);
}

void Pond(MapBuild& m, int c0, int r0, int cw, int rh) {
    for (int r = r0; r < r0 + rh; ++r) {
        for (int c = c0; c < c0 + cw; ++c) {
            m.Set(1, c, r, r == r0 ? kShore : kWater);
            m.Set(3, c, r, 0);
            m.Block(c, r);
        }
    }
}

bool OpenGrass(const MapBuild& m, int c, int r) {
    const uint16_t ground = m.Get(0, c, r);
    return !m.Blocked(c, r) && ((ground >= kGrass && ground <= kGrass + 2) || ground == kFlowers) &&
           m.Get(1, c, r) == 0 && m.Get(3, c, r) == 0 && m.Get(2, c, r) == 0;
}

// A few trees, bushes and rocks on open grass, never on paths or near the objects and given cells.
void Scatter(MapBuild& m, int seed, double density, std::vector<std::pair<int, int>> keepClear) {
    for (const ObjectDef& o : m.objects) keepClear.push_back({o.column, o.row});
    for (int r = 3; r < m.h - 3; ++r) {
        for (int c = 3; c < m.w - 3; ++c) {
            if (!OpenGrass(m, c, r)) continue;
            bool near = false;
            for (const auto& [kc, kr] : keepClear)
                near = near || (std::abs(kc - c) <= 3 && std::abs(kr - r) <= 3);
            if (near) continue;
            const double n = Hash(c, r, seed);
            if (n < density * 0.5) {
                m.Thing(c, r, kTreeLow);
                if (OpenGrass(m, c, r - 1)) m.Thing(c, r - 1, kTreeTop);
            } else if (n < density * 0.8) {
                m.Thing(c, r, kBush);
            } else if (n < density) {
                m.Thing(c, r, kRock);
            }
        }
    }
}

// A house: roof rows, then three rows of wall with windows; the whole house blocks. The row
// below gets a half-transparent shade.
void House(MapBuild& m, int c0, int r0, int cw, int rh, bool redRoof, int doorColumn) {
    const int wallRows = 3;
    for (int r = r0; r < r0 + rh; ++r) {
        for (int c = c0; c < c0 + cw; ++c) {
            uint16_t v;
            if (r < r0 + rh - wallRows) {
                const bool eave = r == r0 + rh - wallRows - 1;
                v = redRoof ? (eave ? kRoofRedEave : kRoofRed) : (eave ? kRoofBlueEave : kRoofBlue);
            } else {
                const bool window =
                    r == r0 + rh - 2 && (c - c0) % 3 == 1 && (c < doorColumn - 1 || c > doorColumn + 2);
                v = window ? kWindow : kWallStone;
            }
            m.Thing(c, r, v);
        }
    }
    m.Rect(2, c0, r0 + rh, cw, 1, kShade);
    if (doorColumn >= 0) m.Rect(0, doorColumn, r0 + rh, 2, 1, kDoormat);
}

// ---- Indoor pieces ----

// A room: everything blocks, then the floor opens; two rows of wall stand above the floor.
void Room(MapBuild& m, int c0, int r0, int cw, int rh, uint16_t floor) {
    m.Rect(3, 0, 0, m.w, m.h, kIndoorTop);
    m.Solid(0, 0, m.w, m.h, true);
    m.Rect(3, c0, r0 - 2, cw, 2, kIndoorWall);
    m.Rect(2, c0, r0, cw, 1, kShade);
    Clear(m, c0, r0, cw, rh, floor);
}

void Counter(MapBuild& m, int c0, int r, int cw) {
    for (int c = c0; c < c0 + cw; ++c) m.Thing(c, r, kCounter);
}

// ---- Caves and the tower ----

struct Rock {
    uint16_t solid;  // rock seen from above
    uint16_t face;   // rock with floor below it
    uint16_t floor;
    uint16_t light;  // the animated light on some faces
};
constexpr Rock kCave = {kCaveRock, kCaveWall, kCaveFloor, kTorch};
constexpr Rock kTower = {kTowerTop, kTowerWall, kTowerFloor, kCrystal};

void Bedrock(MapBuild& m, const Rock& rock) {
    m.Rect(3, 0, 0, m.w, m.h, rock.solid);
    m.Solid(0, 0, m.w, m.h, true);
}

void Hall(MapBuild& m, const Rock& rock, int c0, int r0, int cw, int rh) {
    Clear(m, c0, r0, cw, rh, rock.floor);
    for (int r = r0; r < r0 + rh; ++r)
        for (int c = c0; c < c0 + cw; ++c)
            if (rock.floor == kCaveFloor && Hash(c, r, 5) < 0.3) m.Set(0, c, r, kCaveFloor + 1);
}

// A corridor three cells wide from (c0, r0) across to c1, then to r1.
void Tunnel(MapBuild& m, const Rock& rock, int c0, int r0, int c1, int r1) {
    Hall(m, rock, std::min(c0, c1), r0, std::abs(c1 - c0) + 3, 3);
    Hall(m, rock, c1, std::min(r0, r1), 3, std::abs(r1 - r0) + 3);
}

// Rock with open floor below shows its face, with a light now and then, and shades the floor.
void Faces(MapBuild& m, const Rock& rock) {
    for (int r = 0; r + 1 < m.h; ++r) {
        for (int c = 0; c < m.w; ++c) {
            if (m.Get(3, c, r) == rock.solid && m.Get(3, c, r + 1) == 0 && !m.Blocked(c, r + 1)) {
                m.Set(3, c, r, rock.face);
                m.Set(2, c, r + 1, kShade);
                if (Hash(c, r, 77) < 0.08) {
                    m.Set(3, c, r, 0);
                    m.Set(5, c, r, rock.light);
                }
            }
        }
    }
}

// ---- The maps ----

MapBuild Town() {
    MapBuild m(901, 80, 68);
    Meadow(m, 901);
    ForestRing(m, 2);
    // Streets: the main road from the south gate to the square, and the side streets.
    Clear(m, 44, 8, 6, 60, kPath);
    Clear(m, 10, 32, 36, 2, kPath);
    Clear(m, 48, 23, 30, 2, kPath);
    Clear(m, 48, 39, 22, 2, kPath);
    Clear(m, 12, 49, 34, 2, kPath);
    Clear(m, 36, 4, 22, 10, kStoneFloor);
    m.Thing(39, 10, kWell);
    m.Thing(54, 10, kWell);
    // The inn, the house of talks, the shop and the item shop, with their doors.
    House(m, 25, 24, 12, 8, true, 30);
    House(m, 66, 15, 11, 8, false, 71);
    House(m, 56, 31, 13, 8, true, 62);
    House(m, 14, 41, 13, 8, false, 20);
    House(m, 4, 6, 10, 7, true, -1);
    House(m, 54, 50, 12, 8, false, -1);
    House(m, 6, 56, 10, 7, true, -1);
    m.Door(37, 30, 31);
    m.Door(38, 71, 22);
    m.Door(39, 62, 38);
    m.Door(50, 20, 48);
    Pond(m, 4, 17, 9, 7);
    for (int c = 20; c < 40; c += 4) m.Thing(c, 36, kFence);
    m.Thing(47 - 6, 30, kSign);
    // The south gate and its warp to the field.
    ForestRing(m, 2);
    Clear(m, 44, 64, 6, 3, kPath);
    for (int k = 0; k < 5; ++k) m.Warp(40 + k, 44 + k, 66, kDown);
    m.Block(50, 66);
    // People.
    m.Person(1, 40, 34, kTownsfolk);
    m.Person(2, 52, 25, kTownsfolk + 1);
    m.Person(3, 33, 51, kElder);
    m.Person(4, 58, 41, kMerchant);
    m.Person(5, 41, 62, kGuard);
    m.Person(6, 51, 62, kGuard);
    m.Person(7, 41, 8, kGuard);
    m.Person(8, 51, 8, kGuard);
    m.Person(9, 46, 7, kKing);
    m.Person(10, 30, 40, kTownsfolk + 2, 1, 0);
    m.Person(11, 60, 27, kTownsfolk + 3, 1, 0);
    m.Person(12, 20, 37, kSoldier, 1, 0);
    m.Person(13, 52, 45, kSoldier + 1, 1, 0);
    Scatter(
        m, 9011, 0.05,
        {{46, 57}, {46, 61}, {30, 32}, {71, 23}, {62, 39}, {20, 49}, {40, 35}, {52, 26}, {33, 52}, {58, 42}});
    return m;
}

MapBuild FieldNorth() {
    MapBuild m(900, 84, 50);
    Meadow(m, 900);
    ForestRing(m, 2);
    Path(m, 21, 2, 21, 24, 3);
    Path(m, 21, 24, 77, 2, 3);
    Path(m, 2, 19, 21, 19, 3);
    Pond(m, 40, 34, 12, 6);
    Pond(m, 8, 30, 8, 5);
    ForestRing(m, 2);
    Clear(m, 20, 1, 6, 1, kPath);
    Clear(m, 77, 1, 4, 1, kPath);
    Clear(m, 1, 20, 1, 2, kPath);
    for (int k = 0; k < 5; ++k) m.Warp(38 + k, 20 + k, 1, kUp);
    for (int k = 0; k < 3; ++k) m.Warp(32 + k, 77 + k, 1, kUp);
    m.Warp(43, 1, 20, kLeft);
    m.Warp(44, 1, 21, kLeft);
    Scatter(m, 9001, 0.10, {{22, 2}, {78, 2}, {2, 20}});
    return m;
}

MapBuild FieldSouth() {
    MapBuild m(906, 48, 48);
    Meadow(m, 906);
    ForestRing(m, 2);
    Forest(m, 0, 0, m.w, 4);
    Path(m, 21, 5, 21, 45, 4);
    Pond(m, 30, 14, 10, 8);
    ForestRing(m, 2);
    // The cave mouth in the cliff to the north, and the way back south.
    for (int c = 20; c < 26; ++c) m.Thing(c, 3, kCaveMouth);
    Clear(m, 21, 4, 4, 2, kDirt);
    Clear(m, 21, 46, 4, 1, kPath);
    for (int k = 0; k < 3; ++k) m.Warp(35 + k, 21 + k, 4, kUp);
    for (int k = 0; k < 3; ++k) m.Warp(32 + k, 21 + k, 46, kDown);
    m.Block(25, 46);
    Scatter(m, 9061, 0.12, {{22, 45}, {22, 5}});
    return m;
}

MapBuild FieldWest() {
    MapBuild m(917, 48, 30);
    Meadow(m, 917);
    ForestRing(m, 2);
    // The tower's foot, with its door above the arrival cell.
    for (int r = 3; r < 12; ++r)
        for (int c = 18; c < 30; ++c) m.Thing(c, r, r < 9 ? kTowerTop : kTowerWall);
    m.Thing(23, 11, kTowerDoor);
    m.Thing(24, 11, kTowerDoor);
    Path(m, 22, 12, 22, 20, 3);
    Path(m, 22, 20, 44, 20, 3);
    ForestRing(m, 2);
    Clear(m, 46, 20, 1, 2, kPath);
    m.Warp(34, 23, 12, kUp);
    m.Warp(32, 45, 20, kRight);
    m.Warp(33, 45, 21, kRight);
    Scatter(m, 9171, 0.12, {{23, 13}, {44, 20}});
    return m;
}

MapBuild Inn() {
    MapBuild m(902, 40, 35);
    Room(m, 2, 6, 36, 27, kWoodFloor);
    Clear(m, 27, 33, 2, 1, kDoormat);
    Counter(m, 8, 11, 4);
    Counter(m, 14, 11, 4);
    m.Rect(0, 10, 14, 12, 6, kCarpet);
    for (int c = 4; c < 34; c += 6) {
        m.Thing(c, 24, kTable);
        m.Thing(c + 1, 24, kTable);
        m.Thing(c, 25, kChair);
    }
    m.Thing(3, 6, kBarrel);
    m.Thing(4, 6, kBarrel);
    m.Thing(20, 6, kShelf);
    m.Thing(21, 6, kShelf);
    // Stairs up in the east wing.
    m.Thing(36, 16, kIndoorWall);
    m.Thing(37, 16, kIndoorWall);
    m.Set(0, 36, 17, kStairsUp);
    m.Set(0, 37, 17, kStairsUp);
    m.Warp(37, 27, 33, kDown);
    m.Warp(38, 36, 17, kUp);
    m.Person(32, 12, 10, kInnkeeper);
    m.Person(1, 24, 20, kTownsfolk + 4, 1, 0);
    return m;
}

MapBuild InnUpstairs() {
    MapBuild m(903, 44, 24);
    Room(m, 2, 6, 40, 16, kWoodFloor);
    for (int c = 4; c < 30; c += 5) {
        m.Thing(c, 6, kBedTop);
        m.Thing(c, 7, kBedBottom);
    }
    m.Thing(36, 13, kIndoorWall);
    m.Thing(37, 13, kIndoorWall);
    m.Set(0, 36, 14, kStairsDown);
    m.Set(0, 37, 14, kStairsDown);
    m.Warp(46, 36, 14, kUp);
    m.Person(1, 12, 14, kTownsfolk + 5, 1, 0);
    return m;
}

MapBuild Shop() {
    MapBuild m(904, 40, 29);
    Room(m, 2, 6, 36, 21, kStoneFloor);
    Clear(m, 19, 27, 2, 1, kDoormat);
    Counter(m, 6, 11, 4);
    Counter(m, 12, 11, 4);
    Counter(m, 22, 11, 4);
    Counter(m, 28, 11, 4);
    for (int c = 3; c < 36; c += 4) m.Thing(c, 6, kShelf);
    m.Thing(4, 20, kBarrel);
    m.Thing(34, 20, kPot);
    m.Warp(34, 19, 27, kDown);
    m.Person(32, 10, 10, kSmith);
    m.Person(33, 26, 10, kShopkeeper);
    // The second counter pair opens once the party is whole; its keepers stand behind it.
    m.Add({35, 10, 16, kCounter, 1, kUp, 0, 0, 1, 0, 0, 0});
    m.Add({36, 26, 16, kCounter, 1, kUp, 0, 0, 1, 0, 0, 0});
    m.Add({3, 10, 15, kNoSheet, 1, kDown, 0, 1, 0, 0, 0, 0});
    m.Add({4, 26, 15, kNoSheet, 1, kDown, 0, 1, 0, 0, 0, 0});
    m.Person(5, 19, 20, kWanderer);
    return m;
}

MapBuild HouseOfTalks() {
    MapBuild m(905, 44, 29);
    Room(m, 2, 6, 40, 21, kWoodFloor);
    Clear(m, 34, 27, 2, 1, kDoormat);
    m.Rect(0, 6, 14, 30, 5, kCarpet);
    for (int c = 4; c < 40; c += 3) m.Thing(c, 6, kShelf);
    m.Thing(20, 16, kTable);
    m.Thing(21, 16, kTable);
    m.Thing(22, 16, kTable);
    m.Warp(43, 34, 27, kDown);
    m.Person(2, 8, 10, kElder + 1);
    m.Person(3, 16, 10, kTownsfolk + 6);
    m.Person(4, 26, 10, kMerchant + 1);
    m.Person(32, 32, 12, kTownsfolk + 7);
    return m;
}

MapBuild ItemShop() {
    MapBuild m(907, 30, 29);
    Room(m, 2, 6, 26, 21, kWoodFloor);
    Clear(m, 11, 27, 2, 1, kDoormat);
    Counter(m, 6, 11, 4);
    Counter(m, 14, 11, 4);
    for (int c = 3; c < 27; c += 3) m.Thing(c, 6, kShelf);
    m.Thing(24, 18, kPot);
    m.Thing(25, 18, kBarrel);
    m.Warp(33, 11, 27, kDown);
    m.Person(32, 11, 10, kMerchant);
    return m;
}

MapBuild CaveOne() {
    MapBuild m(910, 40, 68);
    Bedrock(m, kCave);
    Hall(m, kCave, 26, 57, 11, 10);
    Hall(m, kCave, 4, 17, 10, 8);
    Hall(m, kCave, 15, 35, 11, 9);
    Hall(m, kCave, 27, 15, 10, 10);
    Tunnel(m, kCave, 30, 57, 30, 44);
    Tunnel(m, kCave, 22, 44, 30, 44);
    Tunnel(m, kCave, 8, 36, 8, 25);
    Tunnel(m, kCave, 8, 36, 15, 36);
    Tunnel(m, kCave, 22, 24, 22, 35);
    Tunnel(m, kCave, 22, 24, 27, 24);
    Faces(m, kCave);
    m.Set(0, 8, 17, kStairsDown);
    m.Set(0, 9, 17, kStairsDown);
    for (int k = 0; k < 3; ++k) m.Warp(32 + k, 30 + k, 66, kDown);
    m.Warp(35, 8, 17, kUp);
    m.Chest(36, 20, 40);
    m.Chest(37, 32, 20);
    return m;
}

MapBuild CaveTwo() {
    MapBuild m(911, 60, 48);
    Bedrock(m, kCave);
    Hall(m, kCave, 4, 11, 10, 8);
    Hall(m, kCave, 26, 16, 13, 11);
    Hall(m, kCave, 8, 32, 10, 9);
    Hall(m, kCave, 44, 10, 10, 9);
    Hall(m, kCave, 50, 39, 9, 8);
    Tunnel(m, kCave, 12, 17, 26, 17);
    Tunnel(m, kCave, 12, 17, 12, 32);
    Tunnel(m, kCave, 36, 20, 46, 20);
    Tunnel(m, kCave, 46, 18, 46, 20);
    Tunnel(m, kCave, 36, 24, 52, 24);
    Tunnel(m, kCave, 52, 24, 52, 39);
    Faces(m, kCave);
    m.Set(0, 8, 11, kStairsUp);
    m.Set(0, 9, 11, kStairsUp);
    m.Set(0, 55, 46, kStairsDown);
    m.Set(0, 56, 46, kStairsDown);
    m.Warp(32, 8, 11, kUp);
    m.Warp(33, 55, 46, kDown);
    m.Person(1, 30, 20, kCaptive);
    m.Person(2, 34, 20, kCaptive + 1);
    m.Chest(34, 12, 36);
    m.Chest(35, 48, 14);
    return m;
}

MapBuild CaveThree() {
    MapBuild m(912, 66, 56);
    Bedrock(m, kCave);
    Hall(m, kCave, 55, 46, 10, 8);
    Hall(m, kCave, 14, 27, 11, 8);
    Hall(m, kCave, 35, 8, 11, 9);
    Hall(m, kCave, 5, 40, 11, 9);
    Tunnel(m, kCave, 40, 47, 55, 47);
    Tunnel(m, kCave, 40, 16, 40, 47);
    Tunnel(m, kCave, 20, 40, 40, 40);
    Tunnel(m, kCave, 20, 34, 20, 40);
    Tunnel(m, kCave, 10, 42, 20, 42);
    Faces(m, kCave);
    m.Set(0, 19, 27, kStairsDown);
    m.Set(0, 20, 27, kStairsDown);
    m.Set(0, 60, 54, kStairsUp);
    m.Set(0, 61, 54, kStairsUp);
    Hall(m, kCave, 60, 54, 2, 1);
    m.Warp(32, 60, 54, kDown);
    m.Warp(33, 19, 27, kUp);
    m.Chest(34, 40, 12);
    m.Chest(35, 10, 44);
    return m;
}

MapBuild CaveFour() {
    MapBuild m(913, 66, 56);
    Bedrock(m, kCave);
    Hall(m, kCave, 55, 46, 10, 8);
    Hall(m, kCave, 16, 6, 30, 18);
    Tunnel(m, kCave, 30, 47, 55, 47);
    Tunnel(m, kCave, 30, 23, 30, 47);
    Faces(m, kCave);
    m.Set(0, 60, 54, kStairsUp);
    m.Set(0, 61, 54, kStairsUp);
    Hall(m, kCave, 60, 54, 2, 1);
    m.Warp(32, 60, 54, kDown);
    m.Person(1, 30, 12, kBoss913);
    m.Chest(33, 20, 9);
    m.Chest(34, 40, 9);
    return m;
}

MapBuild TowerOne() {
    MapBuild m(914, 66, 58);
    Bedrock(m, kTower);
    Hall(m, kTower, 2, 5, 9, 10);
    Hall(m, kTower, 1, 8, 1, 1);
    Hall(m, kTower, 24, 16, 14, 10);
    Hall(m, kTower, 44, 36, 12, 10);
    Hall(m, kTower, 54, 53, 10, 4);
    Tunnel(m, kTower, 8, 14, 8, 20);
    Tunnel(m, kTower, 8, 20, 24, 20);
    Tunnel(m, kTower, 36, 24, 48, 24);
    Tunnel(m, kTower, 48, 24, 48, 36);
    Tunnel(m, kTower, 52, 45, 56, 45);
    Tunnel(m, kTower, 56, 45, 56, 53);
    Faces(m, kTower);
    m.Warp(32, 1, 8, kLeft);
    m.Warp(33, 60, 53, kUp);
    m.Set(0, 60, 53, kStairsUp);
    m.Set(0, 61, 53, kStairsUp);
    m.Chest(34, 30, 19);
    m.Chest(35, 50, 39);
    return m;
}

MapBuild TowerTwo() {
    MapBuild m(915, 66, 54);
    Bedrock(m, kTower);
    Hall(m, kTower, 54, 45, 10, 8);
    Hall(m, kTower, 12, 22, 11, 9);
    Hall(m, kTower, 35, 6, 11, 9);
    Hall(m, kTower, 5, 36, 11, 9);
    Tunnel(m, kTower, 40, 46, 54, 46);
    Tunnel(m, kTower, 40, 14, 40, 46);
    Tunnel(m, kTower, 20, 30, 20, 38);
    Tunnel(m, kTower, 15, 38, 40, 38);
    Faces(m, kTower);
    m.Set(0, 60, 52, kStairsDown);
    m.Set(0, 61, 52, kStairsDown);
    m.Set(0, 17, 22, kStairsUp);
    m.Set(0, 18, 22, kStairsUp);
    m.Warp(32, 60, 52, kDown);
    m.Warp(33, 17, 22, kUp);
    m.Chest(34, 40, 9);
    m.Chest(35, 10, 40);
    return m;
}

MapBuild TowerThree() {
    MapBuild m(916, 40, 54);
    Bedrock(m, kTower);
    Hall(m, kTower, 12, 45, 11, 8);
    Hall(m, kTower, 4, 5, 31, 20);
    Tunnel(m, kTower, 16, 24, 16, 45);
    Hall(m, kTower, 24, 32, 8, 6);
    Tunnel(m, kTower, 18, 34, 24, 34);
    Faces(m, kTower);
    m.Set(0, 17, 52, kStairsDown);
    m.Set(0, 18, 52, kStairsDown);
    m.Warp(32, 17, 52, kDown);
    m.Person(1, 19, 12, kBoss916);
    m.Person(2, 13, 14, kSoldier);
    m.Person(3, 25, 14, kSoldier + 1);
    m.Chest(34, 8, 8);
    m.Chest(35, 30, 8);
    m.Chest(36, 27, 34);
    return m;
}

// ---- Files ----

std::u16string MapName(int id, char16_t suffix) {
    return u"map\\map" + mkdata::Digits(id, 3) + u"_" + std::u16string(1, suffix) + u".dat";
}

constexpr char16_t kFormationFile[] = u"map\\formtn00.dat";

bool WriteMap(const std::filesystem::path& dataDir, MapBuild& m) {
    m.CloseBorder();
    m.Block(0, 0);
    m.Block(1, 0);
    for (const ObjectDef& o : m.objects) m.Set(kStarts, o.column, o.row, static_cast<uint16_t>(o.number + 1));

    std::vector<uint8_t> file(20 + m.cells.size() * 2, 0);
    mkdata::PutI32(file, 8, m.w);
    mkdata::PutI32(file, 12, m.h);
    for (size_t i = 0; i < m.cells.size(); ++i)
        mkdata::PutI16(file, 20 + 2 * i, static_cast<int16_t>(m.cells[i]));
    if (!mkdata::WriteDataFile(dataDir, MapName(m.id, u'm'), file)) return false;

    // Every page holds the same objects; the scripts switch pages only where the story says. Objects
    // the map does not use are empty: they wait at (0, 0) drawing nothing and blocking nobody.
    std::vector<uint8_t> page(static_cast<size_t>(255) * 256, 0);
    page[2] = kDown;  // the player's record: sheet 0, the leader
    for (int n = 1; n < 255; ++n) {
        uint8_t* r = page.data() + static_cast<size_t>(n) * 256;
        r[0] = kNoSheet;
        r[1] = 1;
        r[2] = kDown;
        r[8] = 1;
    }
    for (const ObjectDef& o : m.objects) {
        uint8_t* r = page.data() + static_cast<size_t>(o.number) * 256;
        r[0] = static_cast<uint8_t>(o.sheet);
        r[1] = static_cast<uint8_t>(o.flat);
        r[2] = static_cast<uint8_t>(o.facing);
        r[3] = static_cast<uint8_t>(o.motionKind);
        r[4] = static_cast<uint8_t>(o.restoresFacing);
        r[5] = static_cast<uint8_t>(o.eventParam);
        r[6] = static_cast<uint8_t>(o.turnsToTalker);
        r[7] = static_cast<uint8_t>(o.animMode);
        r[8] = static_cast<uint8_t>(o.triggerKind);
    }
    std::vector<std::u16string> list = {MapName(m.id, u'm')};
    for (int p = 0; p < 8; ++p) {
        const char16_t digit = static_cast<char16_t>(u'0' + p);
        if (!mkdata::WriteDataFile(dataDir, MapName(m.id, digit), page)) return false;
        list.push_back(MapName(m.id, digit));
    }
    list.push_back(kFormationFile);
    const std::u16string digits = mkdata::Digits(m.id, 3);
    return mkdata::WriteNameList(dataDir, u"scn\\scn" + digits + u"_0.txt", list) &&
           mkdata::WriteNameList(dataDir, u"scn\\scn" + digits + u"_1.txt", mkdata::SampleTilesetNames());
}

// The random encounters by formation: the two of formations 1, 2, 18, 34, 50 and 65 stand 282 pixels
// apart, so only two fit; the others are stacked 81 apart.
const std::vector<std::pair<int, std::vector<int>>> kRandomFormations = {
    {0, {1, 3, 1}},     {1, {3, 4}},        {2, {2, 1}},        {16, {17, 19, 17}}, {17, {18, 17}},
    {18, {19, 20}},     {32, {33, 35, 33}}, {33, {34, 33}},     {34, {35, 36}},     {48, {49, 51, 49}},
    {49, {50, 49, 52}}, {50, {51, 52}},     {64, {65, 67, 65}}, {65, {66, 68}},     {66, {66, 65, 68}},
};

// Formations: five regions of three each (base 0, 16, 32, 48, 64 plus 0..2), and the two bosses.
// Every enemy is one 64 x 80 cell of its sheet (size 0): the cell to its right is the same creature
// attacking. The battle stacks a formation's enemies 81 pixels apart, or 282 apart for formations 1,
// 2, 18, 34, 50 and 65, where only two of the 240-pixel-high sprites fit above the command window.
bool WriteFormations(const std::filesystem::path& dataDir) {
    std::vector<uint8_t> file(200 * 256, 0);
    auto put = [&file](int k, const std::vector<int>& monsters, int texture, int flag, int size) {
        const bool tall = k == 1 || k == 2 || k == 18 || k == 34 || k == 50 || k == 65;
        const size_t count = std::min(monsters.size(), tall ? size_t{2} : size_t{5});
        for (size_t s = 0; s < count; ++s) {
            const size_t at = static_cast<size_t>(k) * 256;
            mkdata::PutI16(file, at + 2 * s, static_cast<int16_t>(monsters[s]));
            mkdata::PutI16(file, at + 16 + 2 * s, static_cast<int16_t>(texture));
            mkdata::PutI16(file, at + 32 + 2 * s, static_cast<int16_t>(size));
            mkdata::PutI16(file, at + 48 + 2 * s, static_cast<int16_t>((monsters[s] - 1) % 4));
            mkdata::PutI16(file, at + 64 + 2 * s, 0);
        }
        mkdata::PutI16(file, static_cast<size_t>(k) * 256 + 80, static_cast<int16_t>(flag));
    };
    // Region r's monsters 16 r + 1 .. 16 r + 4 meet the party on the maps whose encounters draw from
    // formations 16 r .. 16 r + 2: the grassland, the forest and the pass (0), the cave's four floors
    // (16, 32, 48 and 64), and the tower, which shares the cave's deepest two (48 and 64).
    for (const auto& [k, monsters] : kRandomFormations) put(k, monsters, k / 16, 0, 0);
    // The bosses stand in one 64 x 80 cell like a party member, so every loop that draws them agrees.
    put(80, {81}, 5, 1, 0);
    put(81, {82}, 5, 1, 0);
    return mkdata::WriteDataFile(dataDir, kFormationFile, file);
}

bool WritePicture(const std::filesystem::path& dataDir, std::u16string_view name, const PalettePicture& p) {
    return WritePalettePng(dataDir / platform::NativePath(name), p);
}

// The pictures the maps need, over the plain ones of the image writer.
bool WritePictures(const std::filesystem::path& dataDir) {
    PalettePicture tileset;
    PaintWorldTileset(tileset);
    const std::vector<std::u16string> tilesets = mkdata::SampleTilesetNames();
    for (int k = 0; k < 8; ++k) {
        if (!WritePicture(dataDir, tilesets[k], tileset)) return false;
    }
    const std::vector<std::u16string> graphics = mkdata::SampleGraphicNames();
    for (int c = 40; c <= 44; ++c) {
        PalettePicture walker;
        PaintPartyWalker(walker, c);
        if (!WritePicture(dataDir, graphics[24 + c], walker)) return false;
    }
    const std::vector<std::u16string> shared = mkdata::SampleSharedImageNames();
    PalettePicture chests;
    PaintChestSheets(chests);
    PalettePicture doors;
    PaintDoorSheets(doors);
    PalettePicture counters;
    PaintCounterSheets(counters);
    return WritePicture(dataDir, shared[kChest / 2], chests) &&
           WritePicture(dataDir, shared[kDoor / 2], doors) &&
           WritePicture(dataDir, shared[kCounter / 2], counters);
}

}  // namespace

bool WriteSampleMaps(const std::filesystem::path& dataDir) {
    MapBuild maps[] = {FieldNorth(), Town(),     Inn(),        InnUpstairs(), Shop(),      HouseOfTalks(),
                       FieldSouth(), ItemShop(), CaveOne(),    CaveTwo(),     CaveThree(), CaveFour(),
                       TowerOne(),   TowerTwo(), TowerThree(), FieldWest()};
    for (MapBuild& m : maps) {
        if (!WriteMap(dataDir, m)) return false;
    }
    return WriteFormations(dataDir) && WritePictures(dataDir);
}
