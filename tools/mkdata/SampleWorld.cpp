/*
 * Holds the sample world's content as fixed tables and hands it out as lists: items, spells,
 * characters, monster names, system texts, talks and picture names. Items, spells, characters and
 * talks carry their own id, while the name and text lists are plain strings whose position gives
 * the number. Items are kept in three compact tables that SampleItems widens into ItemDef, working
 * out the effect line on the way. Each function builds a new list and changes no shared state, so
 * the order of calls is free. Ids and positions link the lists and must stay in step.
 */
#include "tools/mkdata/SampleWorld.h"

#include <iterator>

#include "tools/mkdata/Utf16File.h"

namespace mkdata {

namespace {

// The shift is done in 64 bits because the party's ids are 40..44; a plain int shifted that far
// would be undefined. character must lie in 0..63.
constexpr uint64_t Bit(int character) {
    return uint64_t{1} << character;
}
// The five playable characters: 40 swordsman, 41 mage, 42 priestess, 43 lancer, 44 archer.
constexpr uint64_t kParty = Bit(40) | Bit(41) | Bit(42) | Bit(43) | Bit(44);
// Turns the characters who may wear something into the mask of those who may not, which is the
// form cannotEquip takes. OnlyFor(Bit(40)) leaves bits 41..44 set. Characters outside kParty get
// no bit, so such a mask does not bar them.
constexpr uint64_t OnlyFor(uint64_t allowed) {
    return kParty & ~allowed;
}

// A row for an item that can be used. SampleItems copies it into an ItemDef and adds saleClass and
// consumable, which are 1 for all of these. The ids share one number space with kEquipment and
// kKeyItems and must stay below the 304 records of the item table; of two rows with one id, the
// table would keep the later.
struct Consumable {
    int id;
    const char16_t* name;
    // Also decides the effect line: types 2 and 20 show an amount of HP, type 4 an amount of MP,
    // and the others none.
    int type;
    // 1 in the rows that act on one member and 2 in those of types 19 and 20, so a new row has to
    // keep type and targetKind in agreement.
    int targetKind;
    // Points restored by types 2, 4 and 20. The cures, revivals and full recoveries leave it at 0.
    int amount;
    int price;
    const char16_t* description;
};

// Usable items: types 2..13 act on one member, 19 and 20 on the whole party.
constexpr Consumable kConsumables[] = {
    {1, u"薬草", 2, 1, 80, 10, u"傷に効く草。ＨＰを少し回復する。"},
    {2, u"傷薬", 2, 1, 400, 60, u"よく効く塗り薬。ＨＰを回復する。"},
    {3, u"魔法の水", 4, 1, 40, 120, u"澄んだ泉の水。ＭＰを回復する。"},
    {4, u"毒消し草", 5, 1, 0, 8, u"毒を消す苦い草。"},
    {5, u"気付け薬", 9, 1, 0, 20, u"混乱した仲間を正気に戻す。"},
    {6, u"目覚めの鈴", 6, 1, 0, 15, u"澄んだ音で眠りを覚ます。"},
    {7, u"痺れ消し", 7, 1, 0, 15, u"体の痺れを取り除く。"},
    {8, u"金の針", 8, 1, 0, 60, u"石になった体を元に戻す。戦闘中に使う。"},
    {9, u"喉飴", 10, 1, 0, 20, u"声が出るようになる飴。"},
    {10, u"万能薬", 11, 1, 0, 120, u"毒・麻痺・眠り・混乱・石化・沈黙を治す。"},
    {11, u"命の木の実", 12, 1, 0, 300, u"倒れた仲間を生き返らせる。"},
    {12, u"精霊の雫", 13, 1, 0, 1200, u"倒れた仲間を完全に回復させる。"},
    {13, u"上傷薬", 2, 1, 1200, 300, u"ＨＰを大きく回復する。"},
    {14, u"魔法の聖水", 4, 1, 120, 500, u"ＭＰを大きく回復する。"},
    {15, u"癒しの香", 20, 2, 300, 250, u"仲間全員のＨＰを回復する。"},
    {16, u"聖なる香", 20, 2, 1000, 900, u"仲間全員のＨＰを大きく回復する。"},
    {17, u"不死鳥の羽", 12, 1, 0, 300, u"倒れた仲間を生き返らせる。"},
    {18, u"女神の祝福", 19, 2, 0, 3000, u"仲間全員を完全に回復させる。"},
    {19, u"気力の実", 2, 1, 1200, 300, u"食べると力がわく。ＨＰを大きく回復する。"},
    {111, u"大地の恵み", 20, 2, 1000, 900, u"仲間全員のＨＰを大きく回復する。"},
    {112, u"月の雫", 4, 1, 200, 800, u"ＭＰを大きく回復する。"},
    {113, u"太陽の雫", 13, 1, 0, 2000, u"倒れた仲間も完全に回復させる。"},
    {118, u"女神の涙", 19, 2, 0, 5000, u"仲間全員を完全に回復させる。"},
};

// A row for something worn. It has no column for weakAttr, discardRule or consumable, which
// therefore keep ItemDef's defaults. type, weaponCell, iconKind and the attributes end up as one
// byte each in the item table and must stay within 0..255; amount and price are stored there as
// 32-bit numbers.
struct Equipment {
    int id;
    const char16_t* name;
    int type;
    // Armour rows leave it at 0, but sword 21 uses cell 0 as well, so 0 alone does not mark
    // armour. Weapons may share a cell, as lances 31 and 38 do with 32.
    int weaponCell;
    int iconKind;
    int attackAttr;
    // Holds a single code, so a piece that resists several elements needs one code for the group:
    // shield 75 has 11, and its text promises strength against thunder, ice and wind.
    int resistAttr;
    // Filled for accessories 105..109 alone. It too holds a single code; 109 has 25, which its
    // text describes as protection from every ailment.
    int immuneAttr;
    // Attack power for type 14 and defence for types 15..18; SampleItems picks the label to match.
    int amount;
    int price;
    // Bit n set means that character n may not wear the item. ItemTable spreads the mask into one
    // byte per character.
    uint64_t cannotEquip;
    const char16_t* description;
};

// Each mask is written as the characters who may use the series but stores the others. Starting
// gear has to agree with it: character 43 begins with lance 32, and kLances leaves bit 43 clear.
constexpr uint64_t kSwords = OnlyFor(Bit(40));
constexpr uint64_t kLances = OnlyFor(Bit(43));
constexpr uint64_t kStaves = OnlyFor(Bit(41));
constexpr uint64_t kMaces = OnlyFor(Bit(42));
constexpr uint64_t kBows = OnlyFor(Bit(44));
constexpr uint64_t kShields = OnlyFor(Bit(40) | Bit(43));
// Bars characters 41 and 42. kRobes below is its exact counterpart and bars 40, 43 and 44.
constexpr uint64_t kHeavy = OnlyFor(Bit(40) | Bit(43) | Bit(44));
constexpr uint64_t kRobes = OnlyFor(Bit(41) | Bit(42));
constexpr uint64_t kAnyone = 0;

// Weapons (type 14) by series, armour by slot: 15 shield, 16 helmet, 17 body armour, 18 accessory.
constexpr Equipment kEquipment[] = {
    {21, u"銅の剣", 14, 0, 2, 1, 0, 0, 20, 60, kSwords, u"銅を打った軽い剣。"},
    {22, u"鉄の剣", 14, 1, 2, 1, 0, 0, 60, 200, kSwords, u"鍛えた鉄の剣。"},
    {23, u"鋼の剣", 14, 2, 2, 1, 0, 0, 100, 600, kSwords, u"よく切れる鋼の剣。"},
    {24, u"炎の剣", 14, 3, 3, 2, 0, 0, 200, 1200, kSwords, u"刀身に炎を宿した剣。"},
    {25, u"氷の剣", 14, 4, 3, 3, 0, 0, 300, 2400, kSwords, u"冷気をまとった剣。"},
    {26, u"騎士の剣", 14, 5, 5, 1, 0, 0, 400, 3800, kSwords, u"王国の騎士が持つ剣。"},
    {27, u"銀の剣", 14, 6, 5, 7, 0, 0, 700, 7000, kSwords, u"魔を払う銀の剣。"},
    {28, u"大剣", 14, 7, 6, 1, 0, 0, 1000, 10000, kSwords, u"両手で振るう重い剣。"},
    {29, u"竜殺しの剣", 14, 8, 7, 1, 0, 0, 3000, 20000, kSwords, u"竜をも斬ると言われる剣。"},
    {30, u"光の聖剣", 14, 9, 7, 7, 0, 0, 4200, 40000, kSwords, u"塔の奥に眠っていた聖剣。"},
    {31, u"木の槍", 14, 32, 8, 1, 0, 0, 20, 70, kLances, u"先を尖らせた木の槍。"},
    {32, u"鉄の槍", 14, 33, 8, 1, 0, 0, 60, 200, kLances, u"鉄の穂先の槍。"},
    {33, u"鋼の槍", 14, 34, 8, 1, 0, 0, 100, 620, kLances, u"鋼の穂先の鋭い槍。"},
    {34, u"長槍", 14, 36, 8, 1, 0, 0, 200, 1200, kLances, u"遠くまで届く長い槍。"},
    {35, u"炎の槍", 14, 37, 9, 2, 0, 0, 300, 2500, kLances, u"穂先が燃える槍。"},
    {36, u"騎士の槍", 14, 38, 9, 1, 0, 0, 400, 3900, kLances, u"騎士団の槍。"},
    {37, u"銀の槍", 14, 39, 9, 7, 0, 0, 700, 7200, kLances, u"魔を払う銀の槍。"},
    {38, u"雷の槍", 14, 32, 9, 4, 0, 0, 1000, 10500, kLances, u"雷を呼ぶ槍。"},
    {39, u"竜騎士の槍", 14, 33, 9, 1, 0, 0, 3000, 21000, kLances, u"竜騎士に伝わる槍。"},
    {41, u"樫の杖", 14, 12, 10, 1, 0, 0, 4, 50, kStaves, u"樫の木から削った杖。"},
    {42, u"魔術師の杖", 14, 13, 10, 1, 0, 0, 10, 150, kStaves, u"魔術師が好む杖。"},
    {43, u"鉄の杖", 14, 14, 10, 1, 0, 0, 18, 450, kStaves, u"鉄で補強した杖。"},
    {44, u"炎の杖", 14, 15, 11, 2, 0, 0, 60, 1000, kStaves, u"先端に炎の石をはめた杖。"},
    {45, u"氷の杖", 14, 16, 11, 3, 0, 0, 90, 1900, kStaves, u"先端に氷の石をはめた杖。"},
    {46, u"賢者の杖", 14, 17, 11, 1, 0, 0, 130, 3100, kStaves, u"賢者が用いた杖。"},
    {47, u"銀の杖", 14, 18, 11, 7, 0, 0, 220, 6000, kStaves, u"魔を払う銀の杖。"},
    {48, u"星の杖", 14, 19, 11, 7, 0, 0, 350, 9000, kStaves, u"星の光を集める杖。"},
    {49, u"大魔導の杖", 14, 20, 11, 1, 0, 0, 600, 18000, kStaves, u"大魔導士の遺した杖。"},
    {51, u"木の棍棒", 14, 21, 12, 1, 0, 0, 6, 55, kMaces, u"堅い木の棍棒。"},
    {52, u"鉄の槌", 14, 22, 12, 1, 0, 0, 14, 160, kMaces, u"鉄の頭の槌。"},
    {53, u"鋼の槌", 14, 23, 12, 1, 0, 0, 24, 500, kMaces, u"鋼の頭の重い槌。"},
    {54, u"聖なる槌", 14, 24, 13, 7, 0, 0, 80, 1100, kMaces, u"祈りを込めた槌。"},
    {55, u"戦槌", 14, 25, 13, 1, 0, 0, 120, 2000, kMaces, u"戦のための大きな槌。"},
    {56, u"司祭の槌", 14, 26, 13, 1, 0, 0, 170, 3300, kMaces, u"司祭が持つ槌。"},
    {57, u"銀の槌", 14, 27, 13, 7, 0, 0, 280, 6200, kMaces, u"魔を払う銀の槌。"},
    {58, u"光の槌", 14, 28, 13, 7, 0, 0, 420, 9200, kMaces, u"光を放つ槌。"},
    {59, u"神の槌", 14, 29, 13, 7, 0, 0, 700, 18500, kMaces, u"神殿に祀られていた槌。"},
    {61, u"短弓", 14, 48, 14, 1, 0, 0, 20, 70, kBows, u"扱いやすい小さな弓。"},
    {62, u"狩人の弓", 14, 48, 14, 1, 0, 0, 60, 200, kBows, u"狩人が使う弓。"},
    {63, u"鉄の弓", 14, 52, 14, 1, 0, 0, 100, 620, kBows, u"鉄で補強した弓。"},
    {64, u"長弓", 14, 52, 14, 1, 0, 0, 200, 1200, kBows, u"遠くを射抜く長い弓。"},
    {65, u"炎の弓", 14, 56, 15, 2, 0, 0, 300, 2500, kBows, u"燃える矢を放つ弓。"},
    {66, u"疾風の弓", 14, 56, 15, 5, 0, 0, 400, 3900, kBows, u"風をまとう矢を放つ弓。"},
    {67, u"銀の弓", 14, 60, 15, 7, 0, 0, 700, 7000, kBows, u"魔を払う銀の弓。"},
    {68, u"雷の弓", 14, 60, 15, 4, 0, 0, 1000, 10000, kBows, u"雷の矢を放つ弓。"},
    {69, u"天空の弓", 14, 64, 15, 1, 0, 0, 2800, 20000, kBows, u"天空の民が作った弓。"},
    {71, u"木の盾", 15, 0, 1, 0, 0, 0, 3, 40, kShields, u"木の板を組んだ盾。"},
    {72, u"革の盾", 15, 0, 1, 0, 0, 0, 6, 120, kShields, u"なめし革を張った盾。"},
    {73, u"鉄の盾", 15, 0, 1, 0, 0, 0, 12, 350, kShields, u"鉄で作った盾。"},
    {74, u"鋼の盾", 15, 0, 1, 0, 0, 0, 40, 800, kShields, u"鋼で作った盾。"},
    {75, u"魔法の盾", 15, 0, 2, 0, 11, 0, 60, 1600, kShields, u"雷・氷・風に強い盾。"},
    {76, u"騎士の盾", 15, 0, 2, 0, 0, 0, 90, 2600, kShields, u"騎士団の紋章入りの盾。"},
    {77, u"銀の盾", 15, 0, 2, 0, 8, 0, 150, 4500, kShields, u"闇の力を防ぐ銀の盾。"},
    {78, u"炎の盾", 15, 0, 2, 0, 2, 0, 220, 6500, kShields, u"炎を防ぐ赤い盾。"},
    {79, u"竜の盾", 15, 0, 2, 0, 9, 0, 320, 9000, kShields, u"竜のうろこの盾。炎と土に強い。"},
    {81, u"革の帽子", 16, 0, 0, 0, 0, 0, 2, 30, kAnyone, u"革で作った帽子。"},
    {82, u"革の兜", 16, 0, 0, 0, 0, 0, 5, 100, kAnyone, u"革を重ねた兜。"},
    {83, u"鉄の兜", 16, 0, 0, 0, 0, 0, 10, 300, kHeavy, u"鉄の兜。"},
    {84, u"鋼の兜", 16, 0, 0, 0, 0, 0, 30, 700, kHeavy, u"鋼の兜。"},
    {85, u"魔法の帽子", 16, 0, 0, 0, 19, 0, 40, 1300, kRobes, u"沈黙を防ぐ魔法の帽子。"},
    {86, u"騎士の兜", 16, 0, 0, 0, 0, 0, 60, 2100, kHeavy, u"騎士団の兜。"},
    {87, u"銀の兜", 16, 0, 0, 0, 8, 0, 90, 3500, kHeavy, u"闇の力を防ぐ銀の兜。"},
    {88, u"賢者の冠", 16, 0, 0, 0, 17, 0, 110, 5000, kRobes, u"混乱を防ぐ賢者の冠。"},
    {89, u"竜の兜", 16, 0, 0, 0, 2, 0, 160, 7500, kHeavy, u"竜の角を飾った兜。"},
    {91, u"布の服", 17, 0, 0, 0, 0, 0, 3, 40, kAnyone, u"旅人の布の服。"},
    {92, u"革の鎧", 17, 0, 0, 0, 0, 0, 8, 140, kAnyone, u"革で作った鎧。"},
    {93, u"鎖帷子", 17, 0, 0, 0, 0, 0, 16, 400, kHeavy, u"鉄の輪をつないだ鎧。"},
    {94, u"鉄の鎧", 17, 0, 0, 0, 0, 0, 50, 900, kHeavy, u"鉄の板の鎧。"},
    {95, u"魔法の法衣", 17, 0, 0, 0, 12, 0, 70, 1700, kRobes, u"魔力を織り込んだ法衣。"},
    {96, u"騎士の鎧", 17, 0, 0, 0, 0, 0, 100, 2800, kHeavy, u"騎士団の鎧。"},
    {97, u"銀の鎧", 17, 0, 0, 0, 8, 0, 160, 5000, kHeavy, u"闇の力を防ぐ銀の鎧。"},
    {98, u"精霊の衣", 17, 0, 0, 0, 11, 0, 240, 7000, kAnyone, u"精霊が織った衣。"},
    {99, u"竜の鎧", 17, 0, 0, 0, 12, 0, 330, 10000, kHeavy, u"竜のうろこの鎧。"},
    {101, u"力の指輪", 18, 0, 0, 0, 0, 0, 4, 500, kAnyone, u"身を守る力が宿る指輪。"},
    {102, u"守りの指輪", 18, 0, 0, 0, 0, 0, 8, 900, kAnyone, u"守りの力が宿る指輪。"},
    {103, u"疾風の靴", 18, 0, 0, 0, 5, 0, 6, 1200, kAnyone, u"風に強くなる靴。"},
    {104, u"魔力の腕輪", 18, 0, 0, 0, 0, 0, 10, 1500, kAnyone, u"魔力を帯びた腕輪。"},
    {105, u"毒除けの護符", 18, 0, 0, 0, 0, 14, 6, 600, kAnyone, u"毒を受けなくなる護符。"},
    {106, u"眠り除けの護符", 18, 0, 0, 0, 0, 16, 6, 800, kAnyone, u"眠らなくなる護符。"},
    {107, u"麻痺除けの護符", 18, 0, 0, 0, 0, 15, 6, 800, kAnyone, u"麻痺しなくなる護符。"},
    {108, u"石化除けの護符", 18, 0, 0, 0, 0, 18, 8, 2500, kAnyone, u"石にならなくなる護符。"},
    {109, u"星の首飾り", 18, 0, 0, 0, 0, 25, 30, 9000, kAnyone, u"あらゆる状態異常を防ぐ。"},
    {147, u"竜のうろこ", 18, 0, 0, 0, 13, 0, 120, 6000, kAnyone, u"洞窟の主が守っていたうろこ。"},
};

// Key items differ only in id, name and text; SampleItems gives them their common type, rules and
// effect line. Id 303 is the last that fits, since the item table has records 0..303.
struct KeyItem {
    int id;
    const char16_t* name;
    const char16_t* description;
};

// Key items: type 1, never discarded or sold.
constexpr KeyItem kKeyItems[] = {
    {300, u"古びた鍵", u"長老から預かった古い鍵。"},
    {301, u"王家の紋章", u"王家に伝わる紋章。"},
    {302, u"星の欠片", u"夜空から落ちた星の欠片。"},
    {303, u"光の宝珠", u"塔の封印を解く宝珠。"},
};

std::u16string AmountLine(const std::u16string& label, int amount) {
    return label + u"　＋" + WideNumber(amount);
}

}  // namespace

// Goes through the three tables in turn and returns the definitions in table order, which is not
// the order of the ids: item 111 comes before item 21. Callers that need an item by number place
// it by its id, as the table writers do.
std::vector<ItemDef> SampleItems() {
    std::vector<ItemDef> items;
    for (const Consumable& c : kConsumables) {
        // The braces give each field not set below its default instead of an indeterminate value.
        // weakAttr, for one, is not set in any of the three loops.
        ItemDef item{};
        item.id = c.id;
        item.name = c.name;
        item.type = c.type;
        item.targetKind = c.targetKind;
        item.saleClass = 1;
        item.consumable = 1;
        item.amount = c.amount;
        item.price = c.price;
        item.description = c.description;
        // Item 15, of type 20, shows its 300 HP. Item 4, of type 5, has amount 0 and keeps an
        // empty effect line, as do the other types that restore no fixed number of points.
        if (c.type == 2 || c.type == 20) {
            item.effectLine = u"ＨＰ回復量　" + WideNumber(c.amount);
        } else if (c.type == 4) {
            item.effectLine = u"ＭＰ回復量　" + WideNumber(c.amount);
        }
        items.push_back(item);
    }
    for (const Equipment& e : kEquipment) {
        ItemDef item{};
        item.id = e.id;
        item.name = e.name;
        item.type = e.type;
        item.weaponCell = e.weaponCell;
        item.iconKind = e.iconKind;
        item.attackAttr = e.attackAttr;
        item.resistAttr = e.resistAttr;
        item.immuneAttr = e.immuneAttr;
        item.saleClass = 1;
        item.amount = e.amount;
        item.price = e.price;
        item.cannotEquip = e.cannotEquip;
        item.description = e.description;
        // Type 14 shows attack and every other type defence, accessories included: item 22 reads
        // attack plus 60, item 101 defence plus 4.
        item.effectLine = AmountLine(e.type == 14 ? u"攻撃力" : u"防御力", e.amount);
        items.push_back(item);
    }
    for (const KeyItem& k : kKeyItems) {
        ItemDef item{};
        item.id = k.id;
        item.name = k.name;
        item.type = 1;
        // Rule 2 and sale class 2 set key items apart from the two loops above, which leave
        // discardRule at its default and use sale class 1. amount, price and cannotEquip are not
        // set here, as key items have no such values.
        item.discardRule = 2;
        item.saleClass = 2;
        item.description = k.description;
        item.effectLine = u"大切なもの";
        items.push_back(item);
    }
    return items;
}

namespace {

// Spells: type 1 heal, 3 MP, 4..10 cures, 11 revive, 12 full recovery, 13 damage by attribute,
// 14..19 and 28..31 stat changes, 20 release, 21 barrier, 22 reflect, 23..25 drains, 27 return,
// 32 barrier and defence. Ids 87 and up are weapon skills paid with EN.
const SpellDef kSpells[] = {
    {1, u"癒しの光", 1, 0, 3, 2, 0, 2, u"光で傷を癒す。ＨＰを回復する。"},
    {2, u"癒しの風", 1, 0, 5, 5, 0, 2, u"風が傷を包む。ＨＰを多めに回復する。"},
    {3, u"大いなる癒し", 1, 0, 8, 9, 0, 2, u"ＨＰを大きく回復する。"},
    {4, u"毒消しの祈り", 4, 0, 0, 4, 0, 3, u"仲間全員の毒を消す。"},
    {5, u"痺れ解きの祈り", 5, 0, 0, 4, 0, 3, u"仲間全員の麻痺を治す。"},
    {6, u"目覚めの祈り", 6, 0, 0, 4, 0, 3, u"仲間全員の眠りを覚ます。"},
    {7, u"浄化", 10, 0, 0, 6, 0, 2, u"毒・麻痺・眠り・混乱・石化・沈黙を治す。"},
    {8, u"石化解除", 8, 0, 0, 8, 0, 2, u"石になった仲間を元に戻す。"},
    {9, u"帰還", 27, 0, 0, 6, 0, 3, u"一瞬でセルヴォの町へ戻る。"},
    {10, u"蘇生", 11, 0, 0, 15, 0, 2, u"倒れた仲間を生き返らせる。"},
    {11, u"火炎弾", 13, 2, 3, 3, 0, 7, u"炎の弾を敵一体に放つ。"},
    {12, u"火炎陣", 13, 2, 3, 7, 0, 9, u"炎の渦で敵全体を焼く。"},
    {13, u"獄炎", 13, 2, 6, 14, 0, 9, u"地獄の炎で敵全体を焼き尽くす。"},
    {14, u"氷の礫", 13, 3, 5, 6, 0, 7, u"氷の礫を敵一体にぶつける。"},
    {15, u"吹雪", 13, 3, 5, 12, 0, 9, u"吹雪で敵全体を凍らせる。"},
    {16, u"絶対零度", 13, 3, 8, 20, 0, 9, u"全てを凍てつかせる冷気。"},
    {17, u"雷撃", 13, 4, 7, 10, 0, 7, u"稲妻を敵一体に落とす。"},
    {18, u"轟雷", 13, 4, 9, 22, 0, 9, u"激しい雷が敵全体を打つ。"},
    {19, u"力の祈り", 14, 0, 2, 4, 0, 2, u"仲間一人の攻撃力を上げる。"},
    {20, u"守りの祈り", 15, 0, 2, 4, 0, 2, u"仲間一人の防御力を上げる。"},
    {21, u"速さの祈り", 16, 0, 2, 4, 0, 2, u"仲間一人の素早さを上げる。"},
    {22, u"聖なる盾", 21, 0, 0, 6, 0, 2, u"仲間一人を障壁で守る。"},
    {23, u"反射の鏡", 22, 0, 0, 8, 0, 2, u"魔法をはね返す鏡を張る。"},
    {24, u"生命吸収", 23, 0, 0, 5, 0, 7, u"敵のＨＰを吸い取る。"},
    {25, u"完全回復", 12, 0, 0, 24, 0, 2, u"仲間一人を完全に回復させる。"},
    {26, u"魔力の泉", 3, 0, 2, 0, 6, 2, u"気力を魔力に変え、ＭＰを回復する。"},
    {27, u"解呪", 20, 0, 0, 4, 0, 7, u"能力の変化と障壁を打ち消す。"},
    {28, u"魔力の祈り", 28, 0, 2, 4, 0, 2, u"仲間一人の魔法攻撃を上げる。"},
    {29, u"心の守り", 29, 0, 2, 4, 0, 2, u"仲間一人の魔法防御を上げる。"},
    {30, u"力封じ", 17, 0, 2, 3, 0, 12, u"敵一体の攻撃力を下げる。"},
    {31, u"守り崩し", 18, 0, 2, 3, 0, 12, u"敵一体の防御力を下げる。"},
    {32, u"鈍足", 19, 0, 2, 3, 0, 12, u"敵一体の素早さを下げる。"},
    {33, u"疾風", 13, 5, 6, 8, 0, 7, u"鋭い風で敵一体を切り裂く。"},
    {34, u"竜巻", 13, 5, 4, 10, 0, 9, u"竜巻が敵全体を巻き込む。"},
    {35, u"岩礫", 13, 6, 3, 3, 0, 7, u"岩を敵一体にぶつける。"},
    {36, u"地裂", 13, 6, 5, 10, 0, 9, u"大地を裂き敵全体を襲う。"},
    {37, u"聖光", 13, 7, 5, 7, 0, 7, u"聖なる光で敵一体を打つ。"},
    {38, u"裁きの光", 13, 7, 6, 14, 0, 9, u"裁きの光が敵全体に降る。"},
    {39, u"暗黒波", 13, 8, 6, 12, 0, 9, u"闇の波動で敵全体を襲う。"},
    {40, u"溶岩流", 13, 9, 9, 24, 0, 9, u"溶岩で敵全体を飲み込む。"},
    {41, u"魔封じ", 30, 0, 2, 3, 0, 12, u"敵一体の魔法攻撃を下げる。"},
    {42, u"心崩し", 31, 0, 2, 3, 0, 12, u"敵一体の魔法防御を下げる。"},
    {43, u"毒の霧", 13, 14, 0, 2, 0, 7, u"毒の霧を敵一体に浴びせる。"},
    {44, u"眠りの霧", 13, 16, 0, 4, 0, 9, u"眠りを誘う霧で敵全体を包む。"},
    {45, u"惑わしの霧", 13, 17, 0, 4, 0, 9, u"敵全体を混乱させる霧。"},
    {46, u"石化の息", 13, 18, 0, 8, 0, 7, u"敵一体を石に変える息。"},
    {47, u"痺れ針", 13, 15, 0, 2, 0, 7, u"痺れる針を敵一体に飛ばす。"},
    {48, u"沈黙の風", 13, 19, 0, 4, 0, 9, u"敵全体の声を奪う風。"},
    {49, u"激流", 13, 10, 6, 8, 0, 7, u"激しい水流で敵一体を打つ。"},
    {50, u"大津波", 13, 10, 8, 18, 0, 9, u"大波が敵全体を押し流す。"},
    {51, u"魔力吸収", 25, 0, 0, 2, 0, 7, u"敵のＭＰを吸い取る。"},
    {52, u"気力吸収", 24, 0, 0, 2, 0, 7, u"敵のＥＮを吸い取る。"},
    {53, u"障壁の陣", 32, 0, 2, 10, 0, 2, u"障壁を張り防御力も上げる。"},
    {54, u"嵐", 13, 11, 6, 14, 0, 9, u"雷と氷と風の嵐を呼ぶ。"},
    {55, u"炎の息", 13, 2, 1, 4, 0, 9, u"炎の息を吐きかける。"},
    {56, u"凍える息", 13, 3, 1, 4, 0, 9, u"凍える息を吐きかける。"},
    {57, u"闇の鎖", 13, 8, 4, 5, 0, 7, u"闇の鎖で敵一体を締め上げる。"},
    {58, u"光の雨", 13, 7, 6, 12, 0, 9, u"光の雨を敵全体に降らせる。"},
    {59, u"雷雲", 13, 4, 3, 6, 0, 9, u"雷雲を呼び敵全体を打つ。"},
    {60, u"真空刃", 13, 5, 6, 12, 0, 9, u"真空の刃で敵全体を斬る。"},
    {61, u"大地の怒り", 13, 6, 7, 14, 0, 9, u"大地の怒りが敵全体を襲う。"},
    {62, u"安らぎの祈り", 7, 0, 0, 4, 0, 2, u"乱れた心と声を鎮める祈り。"},
    {63, u"清めの鈴", 9, 0, 0, 4, 0, 2, u"鈴の音で心と声の乱れを払う。"},
    {77, u"癒しの雨", 1, 0, 4, 12, 0, 3, u"仲間全員のＨＰを回復する。"},
    {78, u"浄化の雨", 10, 0, 0, 12, 0, 3, u"仲間全員の状態異常を治す。"},
    {80, u"聖域", 32, 0, 2, 14, 0, 4, u"聖なる障壁で仲間を守る。"},
    {87, u"強打", 13, 1, 3, 0, 4, 7, u"力をこめて敵一体を打つ。"},
    {88, u"なぎ払い", 13, 1, 2, 0, 8, 9, u"武器を振るい敵全体を払う。"},
    {89, u"連続突き", 13, 1, 4, 0, 6, 7, u"素早い突きを敵一体に浴びせる。"},
    {90, u"兜割り", 18, 0, 2, 0, 5, 12, u"敵一体の守りを打ち崩す。"},
    {109, u"鼓舞", 14, 0, 2, 6, 0, 2, u"声を上げ仲間の力を高める。"},
};

}  // namespace

std::vector<SpellDef> SampleSpells() {
    // Copies the table into a new list. With two pointers in the braces the vector takes them as a
    // range, not as two elements. The ids have gaps, for example between 63 and 77, so a spell's
    // position in the list is not its id.
    return {std::begin(kSpells), std::end(kSpells)};
}

// StatsTable writes the 16 values in the order given here, so adding, dropping or moving one
// changes the file's layout. The five gear values are item ids, 0 for an empty slot, and each item
// must allow its wearer: 43 has shield 72, which kShields leaves open to 40 and 43. The first
// three characters start at level 1 with no experience, the other two at level 6 with 110.
std::vector<CharacterDef> SampleCharacters() {
    // stats: level, exp, growth (attack, speed, vitality, magic), weapon, shield, helmet, armour,
    // accessory, evade, hit rate, magic evade, magic rate, critical rate.
    return {
        {40, u"リオン", {1, 0, 80, 14, 38, 16, 21, 71, 81, 91, 0, 6, 95, 4, 95, 6}},
        {41, u"ミレイユ", {1, 0, 10, 12, 30, 24, 41, 0, 81, 91, 0, 6, 88, 8, 98, 2}},
        {42, u"セラ", {1, 0, 14, 11, 30, 20, 51, 0, 81, 91, 0, 6, 90, 10, 96, 3}},
        {43, u"ガルド", {6, 110, 76, 9, 42, 16, 32, 72, 82, 92, 0, 4, 92, 3, 90, 8}},
        {44, u"カイ", {6, 110, 70, 18, 32, 10, 62, 0, 82, 92, 0, 10, 97, 6, 90, 10}},
    };
}

// The position is the monster's number. Entry 0 stays empty, and so do those from 86 on.
// WriteSampleTables writes numbers 1..351, hence the 352 entries.
std::vector<std::u16string> SampleMonsterNames() {
    std::vector<std::u16string> names(352);
    // Five regions of sixteen numbers each: the leading four of each region fight, the other
    // twelve are shadows with no hit points that no formation uses.
    const char16_t* regions[5][4] = {
        {u"草スライム", u"大コウモリ", u"角ウサギ", u"毒キノコ"},
        {u"森オオカミ", u"吸血コウモリ", u"大ヤマネコ", u"人食い花"},
        {u"洞窟ゴブリン", u"岩トカゲ", u"穴グマ", u"闇の魔術師"},
        {u"大サソリ", u"石のゴーレム", u"影の戦士", u"妖術師"},
        {u"塔の番兵", u"魔獣", u"鉄の騎士", u"大魔導士"},
    };
    const char16_t* shadows[5] = {u"野の影", u"森の影", u"洞窟の影", u"深淵の影", u"塔の影"};
    for (int r = 0; r < 5; ++r) {
        for (int k = 0; k < 16; ++k) {
            // Region r starts at 1 + 16 * r, so region 2 covers 33..48: 33..36 are its fighters
            // and 37..48 its shadows, which k - 3 numbers from 1 to 12.
            const int number = 1 + 16 * r + k;
            names[number] = k < 4 ? regions[r][k] : std::u16string(shadows[r]) + WideNumber(k - 3);
        }
    }
    // The five regions end at 80, so the bosses and the special foes take the numbers from 81.
    names[81] = u"洞窟の主";
    names[82] = u"塔の魔王";
    names[83] = u"宝の番人";
    names[84] = u"迷いの術師";
    names[85] = u"迷いの影";
    return names;
}

// The position is the number of the text. The file is written from 1 to 119, so entry 0 stays
// empty. The groups below fill blocks of numbers that follow each other without a gap; one more
// word in a group would run into the next, and moving the later texts would change their numbers.
std::vector<std::u16string> SampleSystemTexts() {
    std::vector<std::u16string> lines(120);
    const char16_t* commands[9] = {u"どうぐ",   u"まほう",   u"そうび", u"つよさ", u"ならびかえ",
                                   u"たいれつ", u"せってい", u"おわる", u"セーブ"};
    for (int k = 0; k < 9; ++k) {
        lines[1 + k] = commands[k];
    }
    lines[10] = u"メニュー";
    lines[11] = u"ゴールド";
    lines[12] = u"▼";
    lines[13] = u"買う";
    lines[14] = u"売る";
    lines[15] = u"いいえ";
    lines[16] = u"はい";
    lines[17] = u"ゴールドでよろしいですか？";  // follows the price
    lines[18] = u"それは売れません";
    lines[19] = u"お金が足りません";
    lines[20] = u"これ以上持てません";
    lines[21] = u"つかう";
    lines[22] = u"ひとつすてる";
    lines[23] = u"全部すてる";
    // The shop's comparison marks stand between two members' names: one glyph each.
    lines[24] = u"▲";
    lines[25] = u"▼";
    lines[26] = u"＝";
    lines[27] = u"Ｅ";
    lines[28] = u"はさらに強くなった";
    const char16_t* battle[6] = {u"たたかう", u"まほう", u"ぼうぎょ", u"どうぐ", u"たいれつ", u"にげる"};
    for (int k = 0; k < 6; ++k) {
        // Battle commands take 29..34. Three words of the menu block at 1..9 appear again here,
        // because each block is numbered on its own.
        lines[29 + k] = battle[k];
    }
    lines[35] = u"ポイントの経験値";
    lines[36] = u"を得た";
    lines[37] = u"の金貨";
    lines[38] = u"戦いに勝った！";
    lines[39] = u"を覚えた！";
    lines[40] = u"うまく逃げ切った！";
    lines[41] = u"のレベルが上がった";
    lines[42] = u"を手に入れた！";
    lines[43] = u"全滅してしまった・・・";
    lines[44] = u"逃げられない！";
    // In the order of the values beside them: the four growth values, attack, defence, then the rates.
    const char16_t* status[11] = {u"力",     u"素早さ", u"体力",     u"魔力",     u"攻撃力", u"防御力",
                                  u"命中率", u"回避率", u"魔法命中", u"魔法回避", u"会心率"};
    for (int k = 0; k < 11; ++k) {
        lines[45 + k] = status[k];
    }
    const char16_t* slots[5] = {u"武器", u"盾", u"兜", u"鎧", u"装飾品"};
    for (int k = 0; k < 5; ++k) {
        // Fills 56..60 in the order of the gear values in SampleCharacters: weapon, shield,
        // helmet, armour, accessory.
        lines[56 + k] = slots[k];
    }
    const char16_t* options[15] = {u"画面",       u"垂直同期",       u"タイマー",       u"フレームスキップ",
                                   u"音楽の音量", u"効果音の音量",   u"パッドのボタン", u"■",
                                   u"□",          u"決定",           u"キャンセル",     u"メニュー",
                                   u"ページ送り", u"ウィンドウの色", u"初期設定に戻す"};
    for (int k = 0; k < 15; ++k) {
        lines[61 + k] = options[k];
    }
    for (int s = 0; s < 16; ++s) {
        // Sixteen save files take 76..91. s counts from 0 and the label from 1, so text 76 is file
        // 1 and text 91 file 16.
        lines[76 + s] = u"ファイル" + WideNumber(s + 1);
    }
    const char16_t* more[] = {u"セーブしました",
                              u"セーブできません",
                              u"ロードしました",
                              u"データがありません",
                              u"ＨＰ",
                              u"ＥＮ",
                              u"ＭＰ",
                              u"レベル",
                              u"経験値",
                              u"次のレベルまで",
                              u"毒",
                              u"麻痺",
                              u"眠り",
                              u"混乱",
                              u"石化",
                              u"沈黙",
                              u"戦闘不能",
                              u"前列",
                              u"後列",
                              u"プレイ時間",
                              u"ニューゲーム",
                              u"コンティニュー",
                              u"タイトルに戻ります",
                              u"よろしいですか",
                              u"ＭＰが足りない",
                              u"ＥＮが足りない",
                              u"誰に使いますか？",
                              u"全員"};
    // The 28 remaining texts fill 92..119 exactly. One more would write past the end of lines, so
    // a longer list needs a larger vector here and a higher last number in WriteSampleTables.
    // Their order fixes their numbers: the ailments from poison to silence are 102..107.
    int line = 92;
    for (const char16_t* text : more) {
        lines[line++] = text;
    }
    return lines;
}

// Talk messages by record number; a talk of several pages uses consecutive records.
std::vector<TalkDef> SampleTalks() {
    // Ids must be unique and below 128, because TalkTexts places each talk by id; numbers without
    // a talk, such as 10..17, get its placeholder. Item names in the chest and boss talks are
    // typed out and match those in kEquipment and kConsumables, so renaming an item there means
    // changing the talk as well, for instance item 23 in talk 70 and item 147 in talk 77. A talk
    // has five lines, with empty strings for the unused ones.
    return {
        {1, {u"旅の宿へようこそ。", u"一晩１５ゴールドです。", u"お泊まりになりますか？", u"", u""}},
        {2, {u"いらっしゃい！", u"ここは武器屋だよ。", u"自慢の品を見ていってくれ。", u"", u""}},
        {3, {u"いらっしゃいませ。", u"こちらは防具の店です。", u"身を守る品をどうぞ。", u"", u""}},
        {4, {u"ありがとうございました。", u"またどうぞ。", u"", u"", u""}},
        {5, {u"道具屋へようこそ。", u"旅の備えはお済みですか？", u"", u"", u""}},
        {6, {u"ここは見張り小屋だ。", u"今は誰もいない。", u"", u"", u""}},
        {7, {u"ではごゆっくりどうぞ。", u"おやすみなさいませ。", u"", u"", u""}},
        {8, {u"またのお越しを", u"お待ちしております。", u"", u"", u""}},
        {9, {u"お金が足りないようですね。", u"またどうぞ。", u"", u"", u""}},
        {18,
         {u"セルヴォの町へようこそ。", u"南の門を出ると草原だ。", u"森は草原の北東の端にある。", u"", u""}},
        {19, {u"最近、森の奥の洞窟から", u"魔物が出てくるらしい。", u"気をつけるんだよ。", u"", u""}},
        {20, {u"この町の井戸の水は", u"とてもおいしいんだ。", u"", u"", u""}},
        {21, {u"宿屋の二階からは", u"町がよく見えるよ。", u"", u"", u""}},
        {22, {u"武器と防具は", u"店でそろえるといい。", u"", u"", u""}},
        {23, {u"わしがこの町の長老じゃ。", u"洞窟の奥には", u"恐ろしい主が住んでおる。", u"", u""}},
        {24, {u"昔、この地には", u"光の聖剣があったという。", u"", u"", u""}},
        {25,
         {u"聖剣は西の峠を越えた塔の", u"魔王に奪われてしまったのじゃ。", u"どうか取り戻してくれ。", u"",
          u""}},
        {26, {u"おじいちゃんの話は", u"いつも長いんだ。", u"", u"", u""}},
        {27, {u"旅のお方、", u"どうかお気をつけて。", u"", u"", u""}},
        {28, {u"森の奥で", u"不思議な光を見たんだ。", u"", u"", u""}},
        {29, {u"宿屋で休めば", u"傷も魔力も元通りになるよ。", u"", u"", u""}},
        {57, {u"ここから先は町の外だ。", u"魔物に気をつけろ。", u"", u"", u""}},
        {58, {u"我々が町を守っている。", u"安心して休むがいい。", u"", u"", u""}},
        {70, {u"宝箱を開けた！", u"鋼の剣を手に入れた。", u"", u"", u""}},
        {71, {u"宝箱を開けた！", u"３０００ゴールドを見つけた。", u"", u"", u""}},
        {72, {u"宝箱を開けた！", u"鋼の槍を手に入れた。", u"", u"", u""}},
        {73, {u"宝箱を開けた！", u"魔法の盾を手に入れた。", u"", u"", u""}},
        {74, {u"宝箱を開けた！", u"２００００ゴールドを見つけた。", u"", u"", u""}},
        {75, {u"宝箱を開けた！", u"銀の兜を手に入れた。", u"", u"", u""}},
        {76,
         {u"我が眠りを妨げるのは誰だ。", u"命が惜しくなければ", u"かかってくるがいい。", u"戦いますか？",
          u""}},
        {77, {u"洞窟の主を倒した！", u"竜のうろこを手に入れた。", u"", u"", u""}},
        {78, {u"宝箱を開けた！", u"竜殺しの剣を手に入れた。", u"", u"", u""}},
        {79, {u"宝箱を開けた！", u"天空の弓を手に入れた。", u"", u"", u""}},
        {80, {u"主を倒してくれたのか！", u"これで町も安心だ。", u"王様がお呼びだよ。", u"", u""}},
        {81, {u"よくぞ洞窟の主を倒した。", u"そなたたちこそ", u"真の勇者じゃ。", u"心から礼を言うぞ。", u""}},
        {82, {u"力及ばず", u"倒れてしまった・・・。", u"", u"", u""}},
        {83, {u"宝箱を開けた！", u"女神の涙を手に入れた。", u"", u"", u""}},
        {84, {u"宝箱を開けた！", u"石化除けの護符を手に入れた。", u"", u"", u""}},
        {85, {u"宝箱を開けた！", u"精霊の衣を手に入れた。", u"", u"", u""}},
        {86, {u"宝箱を開けた！", u"炎の盾を手に入れた。", u"", u"", u""}},
        {87, {u"宝箱を開けた！", u"竜騎士の槍を手に入れた。", u"", u"", u""}},
        {88, {u"宝箱を開けた！", u"大魔導の杖を手に入れた。", u"", u"", u""}},
        {89, {u"宝箱を開けた！", u"神の槌を手に入れた。", u"", u"", u""}},
        {90, {u"空っぽの宝箱だ。", u"", u"", u"", u""}},
        {91, {u"助けてくれ！", u"魔物に閉じ込められて", u"動けないんだ。", u"", u""}},
        {92, {u"助けてくれてありがとう。", u"俺はガルド、こっちはカイだ。", u"", u"", u""}},
        {93, {u"俺たちも洞窟の主を", u"倒しに来たんだ。", u"一緒に行かないか？", u"", u""}},
        {94, {u"ガルドとカイが", u"仲間に加わった！", u"", u"", u""}},
        {95, {u"そうか・・・。", u"気が変わったら", u"また声をかけてくれ。", u"", u""}},
        {96, {u"洞窟の奥から", u"冷たい風が吹いてくる。", u"", u"", u""}},
        {97, {u"ガルドさんたちを", u"助けてくれたんですね。", u"新しい品も入りましたよ。", u"", u""}},
        {98, {u"よくぞここまで来た。", u"聖剣を取り戻したくば", u"我を倒してみよ。", u"戦いますか？", u""}},
        {99, {u"塔の魔王を倒した！", u"光の聖剣を手に入れた。", u"", u"", u""}},
        {100, {u"魔王の力の前に", u"倒れてしまった・・・。", u"", u"", u""}},
    };
}

}  // namespace mkdata

namespace mkdata {

namespace {

// Builds a picture path with a two-digit number: the stem til\field_ and the number 7 give
// til\field_07.png.
std::u16string Numbered(std::u16string_view stem, int number) {
    return std::u16string(stem) + Digits(number, 2) + u".png";
}

}  // namespace

// Entry i names the picture of texture slot i.
std::vector<std::u16string> SampleGraphicNames() {
    // Each slot starts with the blank picture, so one that is not set below still has a file name.
    // The 160 entries are slots 0..159, and the tileset list goes on from 160.
    std::vector<std::u16string> names(160, u"grp\\blank512.png");
    names[0] = u"grp\\title_bg.png";  // scrolling title backdrop
    names[2] = u"grp\\title_ui.png";  // logo, title entries, loading picture
    names[3] = u"grp\\ending00.png";  // the end picture
    names[5] = u"grp\\winskins.png";  // window skins 0..9 and cursors
    names[6] = u"grp\\ascii_wh.png";  // white ASCII sheet
    names[7] = u"grp\\ascii_ol.png";  // outlined ASCII sheet
    for (int c = 40; c <= 44; ++c) {
        // The slot is the character id plus a fixed offset: 40..44 take 64..68 for walking and
        // 112..116 for battle.
        names[24 + c] = u"grp\\walker" + Digits(c, 2) + u".png";  // walking sheets, leader slot
        names[72 + c] = u"grp\\battle" + Digits(c, 2) + u".png";  // battle sheets
    }
    names[120] = u"grp\\sysatlas.png";  // shadows, markers, item and spell icons, ailment icons
    names[121] = u"grp\\weapons0.png";  // weapon sheet
    names[125] = u"grp\\hitfx000.png";  // hit-effect sheet
    names[129] = u"grp\\spellfx0.png";  // spell and item trail sprites
    names[131] = u"grp\\portrait.png";  // status portraits, 32 x 80 per character id
    return names;
}

// Entries 160..183 at start-up: the field tileset; each map's own list replaces it on entry.
std::vector<std::u16string> SampleTilesetNames() {
    std::vector<std::u16string> names;
    // The 24 names fill slots 160..183 and the shared images begin at 184, so this count can't
    // change on its own.
    for (int k = 0; k < 24; ++k) {
        names.push_back(Numbered(u"til\\field_", k));
    }
    return names;
}

// Entries 184..423: object sheets (184 + sheet / 2), battle backdrops (280 + group) and
// enemy sheets (296 + formation texture value). Entries 424..543 stay empty.
std::vector<std::u16string> SampleSharedImageNames() {
    // The 240 entries are 96 object sheets, 16 backdrops and 128 enemy sheets.
    std::vector<std::u16string> names(240);
    // Lets the code below work with slot numbers: slot 216 is entry 32. The return type is spelled
    // out as a reference, since otherwise the lambda would return a copy and the assignments would
    // be lost. The slot is not checked and must lie in 184..423.
    auto at = [&names](int slot) -> std::u16string& { return names[slot - 184]; };
    for (int slot = 184; slot < 280; ++slot) {
        // Fills the object slots with a blank first, and the named sheets below then replace some
        // of them. One slot serves two sheets, so sheets 64 and 65 share slot 184 + 64 / 2 = 216.
        at(slot) = u"obj\\blanksht.png";
    }
    at(184) = u"grp\\walker40.png";  // sheets 0 and 1: the leader, redrawn every map frame
    at(185) = u"obj\\townsmen.png";  // sheets 2, 3
    at(186) = u"obj\\children.png";  // 4, 5
    at(187) = u"obj\\oldfolks.png";  // 6, 7: the elder
    at(188) = u"obj\\merchant.png";  // 8, 9
    at(189) = u"obj\\innstaff.png";  // 10, 11
    at(190) = u"obj\\soldiers.png";  // 12, 13
    at(191) = u"obj\\kingqeen.png";  // 14, 15: the king of the ending talk
    at(192) = u"obj\\treasure.png";  // 16, 17: chests, closed and opened frames
    at(193) = u"obj\\doorways.png";  // 18, 19: doors
    at(194) = u"obj\\animals1.png";  // 20, 21
    at(195) = u"obj\\monsters.png";  // 22, 23: the two bosses on the map
    at(196) = u"obj\\captives.png";  // 24, 25: the two who join the party
    at(216) = u"obj\\shopkeep.png";  // 64, 65
    at(217) = u"obj\\smithies.png";  // 66, 67
    at(221) = u"obj\\wanderer.png";  // 74, 75
    at(227) = u"obj\\guardsmn.png";  // 86, 87: the town gate guards
    at(248) = u"obj\\counters.png";  // 128, 129: shop counters
    const char16_t* backdrops[4] = {u"bat\\bd_plain.png", u"bat\\bd_grass.png", u"bat\\bd_caves.png",
                                    u"bat\\bd_tower.png"};
    for (int group = 0; group < 16; ++group) {
        // Only groups 0..3 have a backdrop of their own; the test also keeps the index inside the
        // array of four.
        at(280 + group) = group < 4 ? backdrops[group] : u"bat\\bd_blank.png";
    }
    for (int slot = 296; slot < 424; ++slot) {
        // The filler has to go in before the assignments below, which replace it in slots 296..301
        // with the five regions' sheets and the one for the special foes.
        at(slot) = u"bat\\emptyfoe.png";
    }
    for (int region = 0; region < 5; ++region) {
        at(296 + region) = Numbered(u"bat\\enemy_", region);
    }
    at(301) = u"bat\\bossfoes.png";  // special foes drawn like party members
    return names;
}

}  // namespace mkdata
