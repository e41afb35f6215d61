// A dialog run with a person at the terminal (see dialog_interactive.h).
#include "host/torvel/dialog_interactive.h"

#include <cstring>
#include <set>

#include "contract/keys.h"
#include "host/dataset/host_data.h"
#include "host/screen/terminal.h"
#include "host/torvel/state.h"

namespace torvel {
namespace {

using zolt::kKeyEsc;
using zolt::kKeyF12;
const char* const kHelp =
    "Tab/arrows: move  F2 F3 F4: pick  F5 F6: symbol, path  F12/Enter: accept  Esc: cancel";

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

}  // namespace

uint16_t RunDialogAtTerminal(const InteractiveDialog& run, std::string* keyName) {
  const int count = int(run.inputs.size());
  int focus = count > 0 ? 0 : -1;
  for (;;) {
    DialogView view = run.view(focus);
    int column = -1, row = -1;
    DialogCursor(view, &column, &row);
    terminal::Key key = terminal::ShowAndRead(DrawDialog(view), column, row, kHelp);
    std::string text = focus >= 0 ? view.inputs[focus] : std::string();
    switch (key.kind) {
      case terminal::KeyKind::kNext:
        if (count) focus = (focus + 1) % count;
        break;
      case terminal::KeyKind::kPrevious:
        if (count) focus = (focus + count - 1) % count;
        break;
      case terminal::KeyKind::kCharacter:
        if (focus >= 0 && text.size() < run.inputs[focus].maxLength) Store(run.inputs[focus], text + key.mazovia);
        break;
      case terminal::KeyKind::kBackspace:
        if (focus >= 0 && !text.empty()) Store(run.inputs[focus], text.substr(0, text.size() - 1));
        break;
      case terminal::KeyKind::kEnter:
        terminal::EndDialog();
        *keyName = "Enter";
        return run.accept;
      case terminal::KeyKind::kHostKey:
        if (key.hostKey == kKeyF12 || key.hostKey == kKeyEsc) {
          terminal::EndDialog();
          *keyName = key.hostKey == kKeyF12 ? "F12" : "Esc";
          return key.hostKey == kKeyF12 ? run.accept : run.cancel;
        }
        if (!run.pressKey(key.hostKey))
          if (int to = InputOfLabelKey(*run.dialog, key.hostKey); to >= 0) focus = to;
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
    data.productByKey.ForEach([&](uint64_t key, uint32_t) { numbers.insert(int16_t(key & 0xFFFF)); });
  return {numbers.begin(), numbers.end()};
}

}  // namespace torvel
