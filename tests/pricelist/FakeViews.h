#pragma once

#include "pricelist/Groups.h"
#include "pricelist/Items.h"
#include "pricelist/Sheets.h"
#include "pricelist/Views.h"

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace orv::test {

// Test support speaks the price list's language.
using namespace orv::pricelist;

// Cards answered from a script: each exec takes the next answer (a value
// typed and OK, or nothing for Storno) and records how it was opened.
struct FakeSheetCard : SheetCardView {
    std::deque<std::optional<QString>> answers;
    std::vector<SheetCardCopy> shown;
    std::vector<bool> readOnly;
    bool exec(SheetCardCopy& copy, bool ro) override {
        shown.push_back(copy);
        readOnly.push_back(ro);
        if (answers.empty())
            return false;
        const std::optional<QString> a = answers.front();
        answers.pop_front();
        if (!a)
            return false;
        copy.nazev = *a;
        return true;
    }
};

struct FakeGroupCard : GroupCardView {
    struct Answer {
        QString kod;
        QString nazev;
    };
    std::deque<std::optional<Answer>> answers;
    std::vector<GroupCardCopy> shown;
    std::vector<bool> readOnly;
    std::function<void()> whileOpen = [] {}; // what another workstation does meanwhile
    bool exec(GroupCardCopy& copy, bool ro) override {
        shown.push_back(copy);
        readOnly.push_back(ro);
        whileOpen();
        if (answers.empty())
            return false;
        const std::optional<Answer> a = answers.front();
        answers.pop_front();
        if (!a)
            return false;
        copy.kod = a->kod;
        copy.nazev = a->nazev;
        return true;
    }
};

struct FakeSheetList : SheetListView {
    std::function<bool(SheetList&)> script = [](SheetList&) { return false; };
    bool exec(SheetList& list) override {
        list.shown();
        return script(list);
    }
};

struct FakeGroupPicker : GroupPickerView {
    std::function<bool(GroupPicker&)> script = [](GroupPicker&) { return false; };
    bool exec(GroupPicker& picker) override { return script(picker); }
};

// The move dialog: the script chooses and presses OK; "Přerušit" is clicked
// when the progress is shown for the abortAtCall-th time.  Every progress
// point ends a batch, so the row counts do not depend on the clock.
struct FakeMoveDialog : MoveDialogView {
    std::function<void(MoveMarkedDialog&)> choose = [](MoveMarkedDialog&) {};
    int abortAtCall = -1;
    int calls = 0;
    int maximum = -1;
    std::vector<int> progress;
    MoveMarkedDialog* current = nullptr;
    std::vector<QString> texts;
    bool exec(MoveMarkedDialog& dialog) override {
        current = &dialog;
        texts.push_back(dialog.text());
        choose(dialog);
        dialog.setBatchMilliseconds(0);
        // After a Stay message the user gives up (Storno).
        return dialog.accept(*this) == MoveMarkedDialog::Outcome::Moved;
    }
    void moveStarted(int max) override { maximum = max; }
    void moveProgressed(int value) override {
        progress.push_back(value);
        if (++calls == abortAtCall)
            current->requestAbort();
    }
};

struct FakeItemCard : ItemCardOpener {
    struct Call {
        ItemCardMode mode;
        qint64 currentItem;
        ItemCardTarget target;
    };
    std::vector<Call> calls;
    Outcome openItemCard(ItemCardMode mode, db::Query& items, const ItemCardTarget& target) override {
        calls.push_back({mode, items.eof() ? 0 : items.field(QStringLiteral("ID")).toInt(), target});
        return Outcome::Saved;
    }
};

struct FakeWindow : PriceListWindow {
    std::function<Outcome()> script = [] { return Outcome::Closed; };
    int tabsChangedCount = 0;
    Outcome exec(PriceListBrowser&) override { return script(); }
    void tabsChanged() override { ++tabsChangedCount; }
};

struct FakeViews {
    FakeWindow window;
    FakeSheetList sheetList;
    FakeSheetCard sheetCard;
    FakeGroupPicker groupPicker;
    FakeGroupCard groupCard;
    FakeMoveDialog moveDialog;
    FakeItemCard itemCard;
    PriceListViews views() {
        return {&window, &sheetList, &sheetCard, &groupPicker, &groupCard, &moveDialog, &itemCard};
    }
};

} // namespace orv::test
