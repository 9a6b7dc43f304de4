// name_order.h — the order in which a folder's names are listed: the one Windows users see.
//
// NTFS keeps a folder's names sorted, and lists them so: "." and ".." first, then every other
// name by its UTF-16 code units, each through Unicode's simple uppercase (a character whose
// uppercase is one character takes it; ß stays ß), compared as unsigned numbers, a name that
// is a prefix of another first. Here a name is UTF-8, so a byte that is no part of a valid
// sequence counts as the unit 0xDC00 + byte; names equal under that comparison (a.jpg and
// A.jpg, both possible on Linux) are ordered by their bytes. This is not natural order:
// IMG_10 comes before IMG_9.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The simple uppercase of a BMP code unit.
char16_t SimpleUppercase(char16_t unit);

// The units a name is compared by, appended to key (cleared first).
void NameOrderKey(std::string_view name, std::u16string& key);

// Whether a lists before b.
bool ListsBefore(std::string_view a, std::string_view b);

// Keeps, of all the names it is offered, the first `limit` in that order, each with a tag of
// the caller's (a folder listing keeps the entry's type). Holds at most `limit` names at a
// time, so a folder of any size is ordered in the memory of the names it shows.
class FirstNamesInOrder {
 public:
  explicit FirstNamesInOrder(std::size_t limit) : limit_(limit) {}

  void Offer(std::string_view name, int tag);

  struct Kept {
    std::string name;
    int tag = 0;
  };
  // The names kept, in order; the keeper is left empty.
  std::vector<Kept> Take();

 private:
  struct Held {
    std::u16string key;
    int rank = 0;  // 0 for ".", 1 for "..", 2 for every other name
    Kept kept;
  };
  static bool Before(const Held& a, const Held& b);

  std::size_t limit_;
  std::vector<Held> heap_;  // a max-heap: the last kept name is at its front
  Held offered_;            // scratch for the name offered, so a name not kept allocates nothing
};

}  // namespace platform
