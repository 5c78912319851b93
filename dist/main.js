const technicianWorkspaceOrigin = "@TOLVAN_CONSOLE_ORIGIN@";
window.location.replace(technicianWorkspaceOrigin);
