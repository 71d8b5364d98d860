#include "screenshot_sets.h"

#include "app/windows/tform1.h"
#include "link/virtual_clock.h"

// Each step as the operator takes it, with time enough for the simulated analyser to answer.
constexpr int StepMs = 3000;

void connectToAnalyser(TForm1 &form, VirtualClock &clock) {
    form.Bluet1Click();
    clock.advance(StepMs);
    form.Button1Click();
    clock.advance(StepMs);
}

void connectAndReadMainData(TForm1 &form, VirtualClock &clock) {
    connectToAnalyser(form, clock);
    form.Button3Click();
    clock.advance(StepMs);
}
