#pragma once

#include <array>
#include <string_view>

namespace tindrell {

/// The word for each value of a fingerprint byte. The browser extension holds the same table, so
/// it can never change. No two words share their first four letters or differ in one letter only.
// clang-format off
inline constexpr std::array<std::string_view, 256> kFingerprintWords = {
    "acorn",    "almond",   "anchor",   "apple",    "apron",    "arrow",    "attic",    "autumn",
    "bacon",    "badger",   "bagel",    "balloon",  "bamboo",   "banana",   "banjo",    "barley",
    "basket",   "beaver",   "bedroom",  "beetle",   "bicycle",  "biscuit",  "blanket",  "blossom",
    "bonfire",  "bottle",   "bracelet", "bridge",   "broccoli", "bubble",   "buffalo",  "butter",
    "cabbage",  "cactus",   "camel",    "candle",   "canyon",   "captain",  "carrot",   "castle",
    "cellar",   "chalk",    "cherry",   "chimney",  "circus",   "clover",   "cobra",    "coconut",
    "coffee",   "comet",    "compass",  "copper",   "cowboy",   "cricket",  "crystal",  "cupcake",
    "curtain",  "daisy",    "desert",   "diamond",  "dinosaur", "doctor",   "dolphin",  "donkey",
    "dragon",   "drum",     "eagle",    "eclipse",  "elbow",    "elephant", "emerald",  "engine",
    "envelope", "fabric",   "falcon",   "feather",  "fence",    "fiddle",   "finger",   "flamingo",
    "flute",    "forest",   "fossil",   "fountain", "fox",      "frog",     "galaxy",   "garden",
    "garlic",   "gazelle",  "ghost",    "giraffe",  "glacier",  "glove",    "goblin",   "gorilla",
    "granite",  "grape",    "guitar",   "hammer",   "harbor",   "harvest",  "hedgehog", "helmet",
    "hippo",    "honey",    "horizon",  "hotel",    "husky",    "iceberg",  "igloo",    "insect",
    "island",   "ivory",    "jacket",   "jaguar",   "jasmine",  "jelly",    "jigsaw",   "journal",
    "juice",    "jungle",   "kangaroo", "kayak",    "kettle",   "keyboard", "kitchen",  "kiwi",
    "koala",    "ladder",   "lagoon",   "lantern",  "lemon",    "leopard",  "lettuce",  "library",
    "lizard",   "lobster",  "luggage",  "magnet",   "mailbox",  "mango",    "marble",   "meadow",
    "mermaid",  "mirror",   "mosquito", "muffin",   "museum",   "mustard",  "napkin",   "necklace",
    "needle",   "nest",     "notebook", "nugget",   "nutmeg",   "oasis",    "ocean",    "octopus",
    "olive",    "onion",    "orange",   "orchid",   "ostrich",  "otter",    "oven",     "owl",
    "oyster",   "palace",   "panda",    "parsley",  "peach",    "pebble",   "pelican",  "pencil",
    "penguin",  "piano",    "pickle",   "pillow",   "pirate",   "planet",   "popcorn",  "potato",
    "pretzel",  "pumpkin",  "puzzle",   "pyramid",  "quartz",   "queen",    "quilt",    "rabbit",
    "raccoon",  "radio",    "rainbow",  "raven",    "ribbon",   "river",    "robot",    "rocket",
    "ruby",     "sailor",   "salmon",   "sandwich", "saucer",   "scarf",    "scissors", "shadow",
    "sheriff",  "shovel",   "silver",   "skeleton", "sleeve",   "snail",    "sofa",     "spider",
    "sponge",   "squirrel", "statue",   "sugar",    "summit",   "sunset",   "swan",     "table",
    "taxi",     "teapot",   "temple",   "thunder",  "tiger",    "toast",    "tornado",  "tractor",
    "trophy",   "trumpet",  "tulip",    "tunnel",   "turtle",   "tuxedo",   "umbrella", "unicorn",
    "valley",   "vanilla",  "velvet",   "village",  "violin",   "volcano",  "waffle",   "walrus",
    "whale",    "whistle",  "window",   "wolf",     "yacht",    "yogurt",   "zebra",    "zipper",
};
// clang-format on

}  // namespace tindrell
