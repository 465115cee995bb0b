#include "app/CRecorderApp.h"

int main(int argc, char** argv) {
    tw::CRecorderApp app(argc, argv);
    app.InitInstance();
    return 0;
}
