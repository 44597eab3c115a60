#pragma once

// Plugs the random games into the boards, menus, command queue, login and configuration that reach
// them through their slots.
class VirusGamePlugs {
public:
    static void Plug();
};
