#pragma once
// The mouse click whose press is being delivered does nothing: its press,
// moves and release never reach the widget under the pointer. For a control
// that keeps the focus the press was taking from it (a refused cell), so the
// control clicked does not act either. Called while the press is delivered
// (from the focus change it makes); with no press then, the call is
// forgotten once the event being delivered has returned.
namespace forms {

void SwallowClick();

} // namespace forms
