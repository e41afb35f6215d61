// A dialog run with a person at the terminal (see dialog_interactive.h).
#include "host/torvel/dialog_interactive.h"

#include <cstring>
#include <set>

#include "contract/keys.h"
#include "host/dataset/host_data.h"
#include "host/screen/terminal.h"
#include "host/screen/typed_date.h"
#include "host/torvel/state.h"

namespace torvel {
namespace {

using zolt::kKeyEsc;
using zolt::kKeyF12;
// At most 78 cells, so that it stands on one line of an 80-column terminal.
const char* const kHelp =
    "Tab/arrows: move  F2-F4: pick  F5 F6: symbol, path  F12/Enter: OK  Esc: cancel";

// The display form of a date, the longest text a date input takes as it is typed.
constexpr std::size_t kDateTypedLength = 10;

// The input a function key's label leads to, for a key no field has (F5 and F6 label the symbol
// and the path, carrying their key in the identifier): the first input after it in template order.
int InputOfLabelKey(const ParsedTemplate& t, uint16_t key) {
  bool found = false;
  int input = 0;
  for (const TemplateItem& item : t.items) {
    if (item.kind == kLabelKind && item.id == key) found = true;
    if (item.kind == kInputKind) {
      if (found) return input;
      ++input;
    }
  }
  return -1;
}

void Store(const DialogInput& input, const std::string& text) {
  std::memcpy(input.field, text.c_str(), text.size() + 1);  // bytes after the NUL stay
}

// The text being typed into a date input. It reaches the data record only when it is a date
// (the focus leaves the input, or the dialog is accepted); until then the record keeps the date
// it had, so the dialog object never sees a text that is not one.
struct DateTyping {
  int input = -1;  // the date input being typed into, -1 none
  std::string text;
};

}  // namespace

uint16_t RunDialogAtTerminal(const InteractiveDialog& run, std::string* keyName) {
  const int count = int(run.inputs.size());
  int focus = count > 0 ? 0 : -1;
  DateTyping typing;
  std::string said;  // a word about the last key, shown instead of the help line
  auto isDate = [&](int input) { return input >= 0 && run.inputs[input].date; };
  // Takes what was typed into the date input as its date; false (and why in said) when it is
  // none, and the focus must stay.
  auto settleDate = [&]() {
    if (typing.input < 0) return true;
    const DialogInput& input = run.inputs[typing.input];
    std::string host, why;
    if (!DateFieldToHostDate(typing.text, &host, &why)) {
      said = why;
      return false;
    }
    Store(input, host.substr(0, input.maxLength));
    typing = DateTyping{};
    return true;
  };
  for (;;) {
    DialogView view = run.view(focus);
    if (typing.input >= 0) view.inputs[typing.input] = typing.text;
    int column = -1, row = -1;
    DialogCursor(view, &column, &row);
    terminal::Key key =
        terminal::ShowAndRead(DrawDialog(view), column, row, said.empty() ? kHelp : said);
    said.clear();
    std::string text = focus >= 0 ? view.inputs[focus] : std::string();
    switch (key.kind) {
      case terminal::KeyKind::kNext:
        if (count && settleDate()) focus = (focus + 1) % count;
        break;
      case terminal::KeyKind::kPrevious:
        if (count && settleDate()) focus = (focus + count - 1) % count;
        break;
      case terminal::KeyKind::kCharacter:
        if (isDate(focus)) {
          if (!DateFieldCharacter(key.mazovia)) {
            said = "A date takes digits and dots: YYYYMMDD or DD.MM.YYYY";
          } else if (text.size() < kDateTypedLength) {
            typing.input = focus;
            typing.text = text + key.mazovia;
          }
        } else if (focus >= 0 && text.size() < run.inputs[focus].maxLength) {
          Store(run.inputs[focus], text + key.mazovia);
        }
        break;
      case terminal::KeyKind::kBackspace:
        if (isDate(focus) && !text.empty()) {
          typing.input = focus;
          typing.text = text.substr(0, text.size() - 1);
        } else if (focus >= 0 && !text.empty()) {
          Store(run.inputs[focus], text.substr(0, text.size() - 1));
        }
        break;
      case terminal::KeyKind::kEnter:
        if (!settleDate()) break;
        terminal::EndDialog();
        *keyName = "Enter";
        return run.accept;
      case terminal::KeyKind::kHostKey:
        if (key.hostKey == kKeyEsc) {
          terminal::EndDialog();
          *keyName = "Esc";
          return run.cancel;
        }
        // Every other key leaves the date input, or reaches the dialog object: a date first.
        if (!settleDate()) break;
        if (key.hostKey == kKeyF12) {
          terminal::EndDialog();
          *keyName = "F12";
          return run.accept;
        }
        if (!run.pressKey(key.hostKey))
          if (int to = InputOfLabelKey(*run.dialog, key.hostKey); to >= 0) focus = to;
        break;
      case terminal::KeyKind::kRefused:
        said = key.why;
        break;
      case terminal::KeyKind::kOther:
        break;
    }
  }
}

std::vector<int32_t> DataSetNumbers(PickerKind kind) {
  const HostData& data = Data();
  std::set<int32_t> numbers;
  auto fromLines = [&](const auto& lines) {
    for (std::size_t i = 0; i < lines.Size(); ++i) {
      const auto& line = lines[i];
      numbers.insert(kind == PickerKind::kWarehouses ? line.Warehouse
                     : kind == PickerKind::kGroups   ? line.Group
                                                     : line.Category);
    }
  };
  fromLines(data.family103.lines);
  fromLines(data.family811.lines);
  if (kind == PickerKind::kWarehouses)
    data.products.ForEach([&](uint64_t key, auto) { numbers.insert(WarehouseOfKey(key)); });
  return {numbers.begin(), numbers.end()};
}

}  // namespace torvel
