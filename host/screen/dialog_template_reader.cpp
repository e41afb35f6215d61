// The dialog template as the host reads it; see dialog_template_reader.h.
#include "host/screen/dialog_template_reader.h"

#include <cstddef>

namespace torvel {
namespace {

constexpr uint32_t kTemplateFollowing = 601;
// The records start at byte 8, after the size, this count and the number of items: 605 - 8 = 597.
constexpr uint16_t kRecordsFollowing = 597;
constexpr uint16_t kTemplateItems = 16;
constexpr std::size_t kTemplateSize = kTemplateFollowing + 4;
constexpr std::size_t kInputRecordSize = 43;

// Walks the template once from front to back. U16 and U32 check no bounds, so Need has to cover a
// record's fixed bytes before they are read.
class TemplateReader {
 public:
  explicit TemplateReader(const unsigned char* bytes) : t_(bytes) {}

  bool Parse(ParsedTemplate* out, std::string* error) {
    error_ = error;
    uint32_t following = U32(0);
    // Comes before any other read: until the size field matches, nothing shows that bytes past the
    // first four exist.
    if (following != kTemplateFollowing)
      return Fail(0, "the header says " + std::to_string(following) + " bytes follow, expected 601");
    if (U16(4) != kRecordsFollowing)
      return Fail(4, "the header says " + std::to_string(U16(4)) + " bytes follow the second field, expected 597");
    if (U16(6) != kTemplateItems)
      return Fail(6, "the header counts " + std::to_string(U16(6)) + " items, expected 16");
    std::size_t at = 8;
    TemplateItem dialog;
    // The dialog record has the layout of a plain item, its text being the title, so PlainRecord
    // reads it and the kind is compared afterwards.
    if (!Need(at, 20, "dialog record") || !PlainRecord(&at, &dialog, "dialog record")) return false;
    if (dialog.kind != 0xFFFF) return Fail(8, "the first record is not a dialog record (kind 0xFFFF)");
    out->id = dialog.id;
    out->width = dialog.width, out->height = dialog.height;
    out->title = dialog.text;
    for (int n = 1; n <= kTemplateItems; ++n) {
      std::string what = "item " + std::to_string(n);
      if (!Need(at, 2, what)) return false;
      TemplateItem item;
      // The first word of a record tells its layout, so two bytes are checked here and the rest
      // once the layout is known.
      uint16_t kind = U16(at);
      if (kind == 5) {
        if (!InputRecord(&at, &item, what)) return false;
      } else if (kind == 0 || kind == 3) {
        if (!Need(at, 20, what) || !PlainRecord(&at, &item, what)) return false;
      } else {
        return Fail(at, what + ": kind " + std::to_string(kind) + " is not 0, 3 or 5");
      }
      // Items are appended and earlier ones are not cleared, so the caller passes a fresh
      // ParsedTemplate. After a failure it holds what was read up to the fault.
      out->items.push_back(item);
    }
    // Need only stops a record from running over the end; this also refuses records that end early
    // and leave bytes unread.
    if (at != kTemplateSize)
      return Fail(at, "the records end at byte " + std::to_string(at) + ", the header says 605");
    return true;
  }

 private:
  // Low byte first: the bytes 59 02 (hex) give 0x0259, which is 601.
  uint16_t U16(std::size_t at) const { return uint16_t(t_[at] | (t_[at + 1] << 8)); }
  uint32_t U32(std::size_t at) const { return U16(at) | (uint32_t(U16(at + 2)) << 16); }
  bool Fail(std::size_t at, const std::string& what) {
    *error_ = "template, byte " + std::to_string(at) + ": " + what;
    return false;
  }
  bool Need(std::size_t at, std::size_t n, const std::string& what) {
    if (at + n <= kTemplateSize) return true;
    return Fail(at, what + " runs past the template's end");
  }
  // Twenty fixed bytes, then a text closed by a zero byte: the text "OK" makes a record of 23
  // bytes, and *at moves on by 23. On failure *at stays where it was.
  bool PlainRecord(std::size_t* at, TemplateItem* item, const std::string& what) {
    std::size_t start = *at;
    item->kind = U16(start), item->id = U16(start + 2);
    item->flags = U16(start + 4), item->key = U16(start + 6);
    item->column = U16(start + 8), item->row = U16(start + 10);
    item->width = U16(start + 12), item->height = U16(start + 14);
    if (U32(start + 16) != 0) return Fail(start + 16, what + ": bytes 16 to 19 must be zero");
    std::size_t end = start + 20;
    while (end < kTemplateSize && t_[end] != 0) ++end;
    // Even an empty text needs its zero byte inside the template.
    if (end >= kTemplateSize) return Fail(start, what + ": its text is not terminated within the template");
    item->text.assign(reinterpret_cast<const char*>(t_ + start + 20), end - start - 20);
    *at = end + 1;
    return true;
  }
  bool InputRecord(std::size_t* at, TemplateItem* item, const std::string& what) {
    std::size_t s = *at;
    if (!Need(s, kInputRecordSize, what)) return false;
    std::string input = what + " (input line)";
    if (U16(s + 2) != 38 || U16(s + 4) != 5) return Fail(s + 2, input + ": bytes 2 to 5 must be 38 and 5");
    for (std::size_t i = 20; i < 32; ++i)
      if (t_[s + i] != 0) return Fail(s + i, input + ": bytes 20 to 31 must be zero");
    // The length is stored twice, at bytes 32 and 38, and a template where the two differ is
    // refused.
    uint16_t maxLength = U16(s + 32);
    if (maxLength == 0 || U16(s + 38) != maxLength)
      return Fail(s + 32, input + ": the two maximum lengths must agree and not be 0");
    if (t_[s + 34] != 8) return Fail(s + 34, input + ": byte 34 must be 8");
    // Both places must agree: 2 and 2 is a date, 0 and 0 a text, and a mixture such as 2 and 0 is
    // refused.
    bool date = t_[s + 35] == 2 && U16(s + 36) == 2;
    if (!date && !(t_[s + 35] == 0 && U16(s + 36) == 0))
      return Fail(s + 35, input + ": bytes 35 to 37 must mark a date (2, 2) or a text (0, 0)");
    if (U16(s + 40) != 1 || t_[s + 42] != 0)
      return Fail(s + 40, input + ": bytes 40 to 42 must be 1 and an empty text");
    // From the identifier on, the fields keep the order of a plain record but lie four bytes
    // further: the identifier is at 6 instead of 2. The item's text stays empty.
    item->kind = 5, item->id = U16(s + 6), item->flags = U16(s + 8), item->key = U16(s + 10);
    item->column = U16(s + 12), item->row = U16(s + 14);
    item->width = U16(s + 16), item->height = U16(s + 18);
    item->maxLength = maxLength;
    item->date = date;
    *at = s + kInputRecordSize;
    return true;
  }

  // Borrowed from the caller, as error_ is; both must outlive the reader.
  const unsigned char* t_;
  std::string* error_ = nullptr;
};

}  // namespace

// error must not be null, because Fail writes to it without asking.
bool ReadDialogTemplate(const unsigned char* bytes, ParsedTemplate* out, std::string* error) {
  return TemplateReader(bytes).Parse(out, error);
}

// The first match in template order wins. Labels and inputs with the same key are passed over, and
// *id is left unchanged when nothing matches.
bool ItemOfKey(const ParsedTemplate& t, uint16_t key, uint16_t* id) {
  for (const TemplateItem& item : t.items)
    if (item.kind == 0 && item.key == key) {
      *id = item.id;
      return true;
    }
  return false;
}

}  // namespace torvel
