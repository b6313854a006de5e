#pragma once

namespace orv {

// How a window, card or list opened by the logic ended.  Every Show… and
// Open… answers with one of these rather than a number, so that a caller
// testing for the wrong one, or passing a result where a mode belongs, is
// caught by the compiler.
enum class Outcome {
    Chosen,      // a list's OK: its query stands on the chosen row
    Closed,      // a list closed without a choice ("Storno", "Zavřít", Esc)
    Saved,       // a card stored its record
    Cancelled,   // a card was left without storing anything
    Done,        // a command (deletion, move, pass) was carried out
    Refused,     // not shown or not done: no right, locked, gone, or failed (the user was told)
    ProgramEnds, // the company list redirected or maintained the data folder, or could not open the company
};

} // namespace orv
