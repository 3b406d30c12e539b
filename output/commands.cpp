// "Save Report", "Export Report" and "Print Report".

#include "app/form1.h"

void Form1::savebttn_Click() {}
void Form1::exportbttn_Click() {}
void Form1::Printbttn_Click() {}
