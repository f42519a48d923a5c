// A test's own copy of a subsystem's platform call table, in place while it
// lives: the test changes the slots it answers itself, and the table that was
// in place before comes back at the end. For example
//     CallTableOverride<InputCallTable, InputCalls> calls;
//     calls.Calls.JoystickCaps = ThreeJoysticks;
#pragma once

template <typename Table, const Table *&Installed>
struct CallTableOverride {
    Table Calls = *Installed;
    const Table *const Previous = Installed;

    CallTableOverride() { Installed = &Calls; }
    ~CallTableOverride() { Installed = Previous; }
    CallTableOverride(const CallTableOverride &) = delete;
    CallTableOverride &operator=(const CallTableOverride &) = delete;
};
