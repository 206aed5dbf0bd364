#pragma once

// Gives the application the organization and application names, and the domain, that scope
// its settings store. Everything that opens the viewer's settings calls this first.
void setApplicationIdentity();
