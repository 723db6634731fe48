// A Local resource library for the tests: one text, none for every other id.
extern "C" const char* LocalString(int id) {
    return id == 1200 ? "Cancel the installation?" : nullptr;
}
